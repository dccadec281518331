#pragma once

#include <clap/ext/gui.h>

class ClapPlugin;

/** The plug-in's editor inside a CLAP host's window (the gui extension). */
class ClapEditor
{
public:
    /** The gui extension, or null where the editor cannot be embedded. */
    static const clap_plugin_gui_t* extension();
};
