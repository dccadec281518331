#!/bin/sh
# The AVX2 object may define only its entry points and its own renamed copy of
# xsimd: any other symbol (an inline function of the standard library or of
# the project, emitted here as AVX2 code) could be picked by the linker for
# code that must run on any x86-64 CPU.
set -eu
others=$(nm -g --defined-only "$1" | awk '{ print $3 }' \
    | grep -v -e '^_ZZ\?N18vorlane_xsimd_avx2' -e '^_ZN7vorlane7kernels6detail9shapeAvx2E' -e '^_ZN7vorlane7kernels6detail9chainAvx2E' -e '^_ZN7vorlane7kernels6detail8tanhAvx2E' -e '^_ZN7vorlane7kernels6detail16coefficientsAvx2E' \
              -e '^_ZN7vorlane7kernels6detail14tanhAndSinAvx2E' -e '^_ZN7vorlane7kernels6detail16serialStagesAvx2E' \
              -e '^DW\.ref\.__gxx_personality_v0$' || true)
if [ -n "$others" ]; then
    echo "the AVX2 object defines symbols shared with the rest of the program:"
    echo "$others"
    exit 1
fi
echo "the AVX2 object defines only its own symbols"
