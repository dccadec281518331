#include "ClapEditor.h"

const clap_plugin_gui_t* ClapEditor::extension() { return nullptr; }
