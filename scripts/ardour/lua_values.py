# A preset's values by parameter name, as a Lua table for check-ardour.sh.
# usage: lua_values.py PRESET.vnpr DSP.ttl TABLE_NAME
import re, sys
import xml.etree.ElementTree as ET
values = {p.get("id"): float(p.get("value")) for p in ET.parse(sys.argv[1]).getroot().iter("PARAM")}
ttl = open(sys.argv[2]).read()
names = dict(re.findall(r'lv2:symbol "(\w+)" ;\s*lv2:name "([^"]+)"', ttl))
missing = sorted(set(values) - set(names))
if missing:
    sys.exit("check-ardour: no port for " + ", ".join(missing))
print("%s = {" % sys.argv[3])
for pid, value in sorted(values.items()):
    print('    ["%s"] = %r,' % (names[pid], value))
print("}")
