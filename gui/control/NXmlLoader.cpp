#include "gui/control/NXmlLoader.h"

#include <utility>

#include "core/containers/NSortedSearch.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "gui/layout/NLayout.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "streams/xml/NXMLItem.h"
#include "values/NValue.h"
#include "values/NAlignment.h"
#include "values/NEnumTraitsCore.h"
#include "values/NValueStepDouble.h"
#include "values/units/NValueUnits.h"

namespace {

using Creator = NControl::NXmlLoader::Creator;

// The occupy-border layout starts with no margins; its attributes set them.
class OccupyBorderCreator : public Creator {
public:
    using Creator::Creator;
    NControl* Create(NControl* parent, NXMLItem* element, uint8_t) override {
        NLayout* layout = new NLayoutOccupyBorder(parent, 0, 0, 0, 0);  // owned by parent
        NControl::NXmlLoader::FinishLayout(parent, layout, element);
        return nullptr;
    }
};

// A grid of one column and no rows; its attributes set the columns and rows.
class GridCreator : public Creator {
public:
    using Creator::Creator;
    NControl* Create(NControl* parent, NXMLItem* element, uint8_t) override {
        NLayoutGrid::Create(parent, element);  // owned by parent; reads its own attributes
        NControl::NXmlLoader::LoadChildren(parent, element, 1);
        return nullptr;
    }
};

// A control whose size comes from the style, with no minimal size of its own.
template <class T>
class StyleSizedControl : public Creator {
public:
    using Creator::Creator;
    NControl* Create(NControl* parent, NXMLItem* element, uint8_t addToLayout) override {
        NControl* control = new T(parent, NString());  // owned by parent
        control->ApplyStyleDefaultSize();
        control->minimalWidth = control->minimalHeight = 0;
        NControl::NXmlLoader::FinishControl(parent, control, element, addToLayout);
        return control;
    }
};

int32_t Bucket(const NString& name) noexcept { return static_cast<int32_t>(name.Hash() & 31); }

// Both tables keep each bucket sorted by name without regard to case; an equal name is replaced (also known as
// NList::InsertSortedByMemberName).
template <class C>
void InsertCreatorSorted(std::vector<std::unique_ptr<C>>& bucket, std::unique_ptr<C> creator) {
    const NString& name = creator->name;
    const int32_t at = NLowerBound(bucket.data(), static_cast<int32_t>(bucket.size()),
                                   [&](const std::unique_ptr<C>& c) { return c->name.CompareNoCase(name); });
    if (at < static_cast<int32_t>(bucket.size()) && bucket[at]->name.CompareNoCase(name) == 0)
        bucket[at] = std::move(creator);
    else
        bucket.insert(bucket.begin() + at, std::move(creator));
}

template <class C>
C* FindCreatorSorted(std::vector<std::unique_ptr<C>>& bucket, const NString& name) {
    const int32_t count = static_cast<int32_t>(bucket.size());
    const int32_t at = NFindSorted(bucket.data(), count, 0, count - 1,
                                   [&](const std::unique_ptr<C>& c) { return c->name.CompareNoCase(name); });
    return at >= 0 ? bucket[at].get() : nullptr;
}

// Reads an integer attribute, leaving value alone when it is absent.
bool ReadInteger(NXMLItem* element, const char* name, int32_t& value) {
    return NLayoutReadInteger(element, name, value);
}

// A switch: any integer other than 0 is on. False, on untouched, when the attribute is absent.
bool ReadSwitch(NXMLItem* element, const char* name, bool& on) {
    int32_t value = 0;
    if (!ReadInteger(element, name, value)) return false;
    on = value != 0;
    return true;
}

// A switch that goes straight into the flag set.
void ReadFlag(NControl* control, NXMLItem* element, const char* name, NControlFlag flag) {
    bool on = false;
    if (ReadSwitch(element, name, on)) control->SetFlag(flag, on);
}

// A size from a definition: a negative one would reach the renderer's buffers, so it reads as 0.
void ReadSize(NXMLItem* element, const char* name, int32_t& value) {
    if (ReadInteger(element, name, value) && value < 0) value = 0;
}

}  // namespace

// ---- Registry ------------------------------------------------------------------------------------------

NControl::NXmlLoader::Registry& NControl::NXmlLoader::Instance() {
    static Registry registry;
    return registry;
}

void NControl::NXmlLoader::Register(std::unique_ptr<Creator> creator) {
    std::vector<std::unique_ptr<Creator>>& bucket = Instance().buckets[Bucket(creator->name)];
    InsertCreatorSorted(bucket, std::move(creator));
}

NControl::NXmlLoader::Creator* NControl::NXmlLoader::Find(const NString& name) {
    return FindCreatorSorted(Instance().buckets[Bucket(name)], name);
}

void NControl::NXmlLoader::RegisterValue(std::unique_ptr<ValueCreator> creator) {
    std::vector<std::unique_ptr<ValueCreator>>& bucket = Instance().valueBuckets[Bucket(creator->name) & 7];
    InsertCreatorSorted(bucket, std::move(creator));
}

NControl::NXmlLoader::ValueCreator* NControl::NXmlLoader::FindValue(const NString& name) {
    return FindCreatorSorted(Instance().valueBuckets[Bucket(name) & 7], name);
}

std::unique_ptr<NValue> NControl::NXmlLoader::CreateValue(NXMLItem* element) {
    Initialize();
    const NString type = element->GetRequiredAttribute(NString("type"));
    ValueCreator* creator = FindValue(type);
    return creator != nullptr ? creator->Create(element) : nullptr;
}

void NControl::NXmlLoader::Initialize() {
    Registry& registry = Instance();
    if (registry.filled) return;
    registry.filled = true;
    Register(std::make_unique<GridCreator>("grid"));
    Register(std::make_unique<Layout<NLayoutTop>>("top"));
    Register(std::make_unique<Layout<NLayoutLeft>>("left"));
    Register(std::make_unique<Layout<NLayoutRight>>("right"));
    Register(std::make_unique<Layout<NLayoutBottom>>("bottom"));
    Register(std::make_unique<Layout<NLayoutCorner>>("corner"));
    Register(std::make_unique<Layout<NLayoutVertical>>("vertical"));
    Register(std::make_unique<Layout<NLayoutHorizontal>>("horizontal"));
    Register(std::make_unique<Layout<NLayoutSwitch>>("overlay"));
    Register(std::make_unique<OccupyBorderCreator>("occupyborder"));
    Register(std::make_unique<Control<NControl>>("control"));
    Register(std::make_unique<StyleSizedControl<NPanel>>("panel"));
    Register(std::make_unique<Control<NContainer>>("container"));

    using IntValue = NValueNumber<int, int, 1, 0>;
    RegisterValue(std::make_unique<Value<IntValue>>("int"));
    RegisterValue(std::make_unique<Value<IntValue>>("int32"));
    RegisterValue(std::make_unique<Value<NValueNumber<long long, long long, 1, 0>>>("int64"));
    RegisterValue(std::make_unique<Value<NValueNumber<short, int, 1, 0>>>("int16"));
    RegisterValue(std::make_unique<Value<NValueNumber<float, double, 0, 0>>>("float"));
    RegisterValue(std::make_unique<Value<NValueNumber<double, double, 0, 0>>>("double"));
    RegisterValue(std::make_unique<Value<NValueStepDouble>>("stepdouble"));
    RegisterValue(std::make_unique<Value<NValuePercents>>("percents"));
    RegisterValue(std::make_unique<Value<NValueSignalGeneratorShape>>("signalgeneratorshape"));
    RegisterValue(std::make_unique<Value<NValueFrequency>>("frequency"));
    RegisterValue(std::make_unique<Value<NValueFrequencyLog>>("frequencylog"));
    RegisterValue(std::make_unique<Value<NValueFrequencyLinear>>("frequencylinear"));
    RegisterValue(std::make_unique<Value<NValueVolume>>("volume"));
    RegisterValue(std::make_unique<Value<NValuePan>>("panorama"));
    RegisterValue(std::make_unique<Value<NValuePitch>>("pitch"));
    RegisterValue(std::make_unique<Value<NValueTimeMS>>("timems"));
    RegisterValue(std::make_unique<Value<NValueEnum<NStdIcon>>>("stdicon"));
    RegisterValue(std::make_unique<Value<NValueEnum<NStdBitmap>>>("stdbitmap"));
    RegisterValue(std::make_unique<Value<NValueEnum<NStdCursor>>>("stdcursor"));
    RegisterValue(std::make_unique<Value<NValueEnum<NStdFont>>>("stdfont"));
    RegisterValue(std::make_unique<Value<NValueEnum<NStdColor>>>("stdcolor"));
    RegisterValue(std::make_unique<Value<NValueEnum<NHorizontalObjectLayout>>>("horizontalobjectlayout"));
    RegisterValue(std::make_unique<Value<NValueEnum<NVerticalObjectLayout>>>("verticalobjectlayout"));
    RegisterValue(std::make_unique<Value<NValueEnum<NLocale::Language>>>("language"));
    RegisterValue(std::make_unique<Value<NValueEnum<NLocale::Country>>>("country"));
    RegisterValue(std::make_unique<Value<NValueEnum<NThread::Priority>>>("threadpriority"));
    RegisterValue(std::make_unique<Value<NValueEnum<NControlType>>>("controltype"));
    RegisterValue(std::make_unique<Value<NValueEnum<NCaptionType>>>("captiontype"));
    RegisterValue(std::make_unique<Value<NValueEnum<NModalValue>>>("modalvalue"));
    RegisterValue(std::make_unique<Value<NValueEnum<NCheckBoxState>>>("checkboxstate"));
    RunLibraryRegistrations(registry);
}

void NControl::NXmlLoader::RunLibraryRegistrations(Registry& registry) {
    // Counted before each runs: a registration that adds another must not have either run twice.
    while (registry.librariesRun < registry.libraries.size()) registry.libraries[registry.librariesRun++]();
}

void NControl::NXmlLoader::AddLibraryRegistration(LibraryRegistration registration) {
    Registry& registry = Instance();
    if (registration == nullptr) return;
    for (LibraryRegistration added : registry.libraries)
        if (added == registration) return;
    registry.libraries.push_back(registration);
    if (registry.filled) RunLibraryRegistrations(registry);
}

// ---- Loading -------------------------------------------------------------------------------------------

void NControl::NXmlLoader::LoadChildren(NControl* parent, NXMLItem* element, uint8_t addToLayout) {
    // A failure leaves at once with its own message; what was built so far stays in the tree, and the
    // caller discards the window whose definition failed.
    for (int32_t i = 0; i < element->SubItemCount(); ++i) {
        NXMLItem* sub = element->SubItem(i);
        Initialize();
        if (Creator* creator = Find(sub->GetName())) creator->Create(parent, sub, addToLayout);
    }
}

void NControl::NXmlLoader::FinishLayout(NControl* parent, NLayout* layout, NXMLItem* element) {
    layout->LoadFromXML(element);
    LoadChildren(parent, element, 1);
}

void NControl::NXmlLoader::FinishControl(NControl* parent, NControl* control, NXMLItem* element, uint8_t addToLayout) {
    control->LoadFromXML(element);
    // A parent without layouts has no last one to place the control in: reaching for it would read past the
    // list.
    if (addToLayout == 0 || parent->clientControl == control || parent->layouts.IsEmpty()) return;
    NLayout* newest = parent->layouts[parent->layouts.Count() - 1];
    newest->AddControl(control);
    newest->LoadControlAttributes(control, element);
}

// ---- The definition of a control ------------------------------------------------------------------------

void NControl::LoadFromXML(NXMLItem* element) {
    if (element->HasAttribute(NString("id"))) id = element->GetAttribute();
    bool on = false;
    if (ReadSwitch(element, "visible", on)) SetVisible(on);
    if (element->HasAttribute(NString("controltype"))) {
        const NString name = element->GetAttribute();
        auto hold = LockExclusive();
        controlType = static_cast<NControlType>(NEnumTraits<NControlType>::Parse(name));
        Invalidate();
    }
    if (ReadSwitch(element, "enabled", on)) SetEnabled(on);
    ReadFlag(this, element, "tabstop", NControlFlag::TabStop);
    if (element->HasAttribute(NString("font"))) {
        const NString name = element->GetAttribute();
        auto hold = LockExclusive();
        font = NEnumTraits<NStdFont>::Parse(name);
        Invalidate();
    }
    ReadInteger(element, "posx", x);
    ReadInteger(element, "posy", y);
    ReadSize(element, "sizex", width);
    ReadSize(element, "sizey", height);
    ReadSize(element, "minclientsizex", minimalClientWidth);
    ReadSize(element, "minclientsizey", minimalClientHeight);
    ReadFlag(this, element, "autodetectminimalsize", NControlFlag::DetectMinimalSize);
    ReadFlag(this, element, "overlaycontrol", NControlFlag::Overlay);
    ReadFlag(this, element, "adaptsize", NControlFlag::AdaptSize);
    ReadFlag(this, element, "plastic", NControlFlag::Plastic);
    ReadFlag(this, element, "plasticadaptsize", NControlFlag::PlasticAdaptSize);
    ReadFlag(this, element, "collapsable", NControlFlag::Collapsable);
    if (ReadSwitch(element, "collapsed", on)) SetCollapsed(on);
    ReadInteger(element, "layoutratiox", layoutRatioX);
    ReadInteger(element, "layoutratioy", layoutRatioY);
    ReadInteger(element, "layoutborderx", layoutBorderX);
    ReadInteger(element, "layoutbordery", layoutBorderY);
    bool client = false;
    ReadSwitch(element, "clientlayout", client);
    if (client && parent != nullptr) parent->SetClientControl(this);
    if (element->HasAttribute(NString("layoutplacement"))) placement = NAlignment::Parse(element->GetAttribute());
    ReadFlag(this, element, "layoutsaveratio", NControlFlag::SaveLayoutRatio);
    if (element->HasAttribute(NString("caption"))) SetCaption(element->GetAttribute(), NCaptionType::Normal);
    if (element->HasAttribute(NString("captiontype")))
        SetCaptionType(static_cast<NCaptionType>(NEnumTraits<NCaptionType>::Parse(element->GetAttribute())));
    bool showHelp = true;
    ReadSwitch(element, "showhelp", showHelp);
    if (showHelp) SetCaptionFlags(static_cast<uint8_t>(captionFlags | 8));
    if (element->HasAttribute(NString("help"))) SetHelp(element->GetAttribute());
    ReadFlag(this, element, "useparenthelp", NControlFlag::UseParentHelp);
    ReadFlag(this, element, "closeonescape", NControlFlag::CloseOnEscape);
    ReadFlag(this, element, "movetoscreencenter", NControlFlag::MoveToScreenCentre);
    ReadFlag(this, element, "autosavestate", NControlFlag::SaveStateAutomatically);
    ReadFlag(this, element, "savewindowpos", NControlFlag::SaveWindowPosition);
    ReadFlag(this, element, "savewindowsize", NControlFlag::SaveWindowSize);
    ReadFlag(this, element, "enablesavestate", NControlFlag::StateSavingEnabled);
    ReadFlag(this, element, "savesubcontrolstate", NControlFlag::SaveSubControlState);
    NXmlLoader::LoadChildren(this, element, 0);
}
