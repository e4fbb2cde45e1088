#include "plugin/gui/NParameterSelector.h"

#include "controls/lists/NStringListBoxWithTree.h"
#include "core/NException.h"
#include "plugin/NAudioPlugin.h"

int32_t ShowParameterSelector(NAudioPlugin& plugin, NControl* owner, int32_t current) {
    NStringListBoxWithTreeWindow window(u"ParameterSelector", TranslateText(NString("Select parameter")),
                                        TranslateText(NString("Global")));
    const int32_t count = plugin.GetParameterCount();
    const NString separator(" - ");
    for (int32_t i = 0; i < count; ++i)
        window.AddString(plugin.GetParameterSection(i), separator, plugin.GetParameterNameWithoutSection(i), i);
    window.UpdateLayout();
    window.SelectByValue(current);
    if (window.ShowModal(owner) != 1) return -1;
    const NStringListBoxWithTree::Entry* entry = window.GetSelectedEntry();
    // OK with no parameter chosen (a branch selected that holds none itself) counts as Cancel: answering 0
    // would aim the caller's target at the first parameter, which the user never chose.
    return entry != nullptr ? static_cast<int32_t>(entry->value) : -1;
}
