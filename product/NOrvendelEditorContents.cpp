// The product's editor contents. Only the editor's least width so far: the header bar, the multiband
// contents and the rows of modulator and multiparameter buttons come with the editor library.

#include <algorithm>

#include "product/NCustomEditor.h"

void BuildEditorContents(NOrvendelAudioEffectPlugin& plugin, NOrvendelAudioEffectPlugin::NCustomEditor&) {
    plugin.editorMinimalWidth = std::max(plugin.editorMinimalWidth, 580);
}
