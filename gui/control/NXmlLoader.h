#pragma once
// NControl::NXmlLoader: builds control trees from XML definitions. Each element names a layout or a control
// class, matched without regard to case; a creator registered under that name builds it for a parent.
//
// A layout element gives its parent a new layout (the parent's newest) and builds its own sub-elements as
// children of the same parent; a control element makes a child, lets it read its definition (which builds
// its own sub-elements) and, inside a layout element, hands it to the parent's newest layout, unless it
// made itself the parent's client control. Unknown elements are skipped with their sub-elements.
//
// A failure anywhere in a load leaves it and every enclosing load at once with the failure's own NException;
// the objects built before it stay in the tree, so a window whose definition fails is discarded by its
// caller, never shown.
//
// A second table names value types: a value definition's "type" attribute selects the creator of the value
// object (CreateValue), which then reads its own definition keys.
//
// Definitions are loaded on the GUI thread; the registry is filled on first use and only read afterwards.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/NException.h"
#include "core/text/NString.h"
#include "gui/control/NControl.h"

class NLayout;
class NValue;
class NXMLItem;

class NControl::NXmlLoader {
public:
    // Builds what one element name stands for.
    class Creator {
    public:
        explicit Creator(const NString& creatorName) : name(creatorName) {}
        virtual ~Creator() = default;
        Creator(const Creator&) = delete;
        Creator& operator=(const Creator&) = delete;

        // Builds the element's object for parent; addToLayout is not 0 inside a layout element. Returns the
        // new control (owned by parent), or null when the element built a layout.
        virtual NControl* Create(NControl* parent, NXMLItem* element, uint8_t addToLayout) = 0;

        const NString name;
    };

    // A layout of class L: L(owner) appends itself to the owner's layouts.
    template <class L>
    class Layout : public Creator {
    public:
        using Creator::Creator;
        NControl* Create(NControl* parent, NXMLItem* element, uint8_t) override {
            NLayout* layout = new L(parent);  // owned by parent from here on
            FinishLayout(parent, layout, element);
            return nullptr;
        }
    };

    // A control of class T, made as T(parent, "") so that it takes the automatic id first.
    template <class T>
    class Control : public Creator {
    public:
        using Creator::Creator;
        NControl* Create(NControl* parent, NXMLItem* element, uint8_t addToLayout) override {
            NControl* control = new T(parent, NString());  // owned by parent from here on
            FinishControl(parent, control, element, addToLayout);
            return control;
        }
    };

    // Builds the value object one value type name stands for.
    class ValueCreator {
    public:
        explicit ValueCreator(const NString& creatorName) : name(creatorName) {}
        virtual ~ValueCreator() = default;
        ValueCreator(const ValueCreator&) = delete;
        ValueCreator& operator=(const ValueCreator&) = delete;

        // A new value (the caller's) that has read its definition keys from element.
        virtual std::unique_ptr<NValue> Create(NXMLItem* element) = 0;

        const NString name;
    };

    // A value of class T, made as T() and then reading its definition.
    template <class T>
    class Value : public ValueCreator {
    public:
        using ValueCreator::ValueCreator;
        std::unique_ptr<NValue> Create(NXMLItem* element) override {
            auto value = std::make_unique<T>();
            value->LoadDefinition(*element);
            return value;
        }
    };

    // Fills the registry the first time with the layouts, the plain controls, every value type and then the
    // element names of the control libraries (their registrations, in the order they were added); afterwards
    // nothing.
    static void Initialize();
    // A control library's registration of its element names.
    using LibraryRegistration = void (*)();
    // Adds a control library's registration to those Initialize runs: this library cannot name the classes of
    // the libraries built on it, so they hand it their registrations when the GUI starts (InstallGuiSeams).
    // Added after the registry was filled, it runs at once; one added again is not run again.
    static void AddLibraryRegistration(LibraryRegistration registration);
    // Adds a creator; one already registered under the same name (any case) is replaced: left beside it, the
    // lookup would find either of the two, as the bisection happens to meet them.
    static void Register(std::unique_ptr<Creator> creator);
    // The creator of an element name (any case), or null: a bisection search of the name's bucket (also
    // known as NControl::NXmlLoader::FindEntry).
    static Creator* Find(const NString& name);

    // Adds a value creator; one already registered under the same name (any case) is replaced.
    static void RegisterValue(std::unique_ptr<ValueCreator> creator);
    // The value creator of a type name (any case), or null.
    static ValueCreator* FindValue(const NString& name);
    // The value a value definition describes: its required attribute "type" names the value type (a missing
    // one throws "Could not find required attribute (type)."); a type nobody registered gives null.
    static std::unique_ptr<NValue> CreateValue(NXMLItem* element);

    // Builds every sub-element of element, in document order, for parent; see the file comment for what
    // a failure leaves.
    static void LoadChildren(NControl* parent, NXMLItem* element, uint8_t addToLayout);

    // The rest of the layout and control creators: the layout reads its attributes and builds its
    // sub-elements into the parent; the control reads its definition and, when asked, joins the parent's
    // newest layout and lets it read the control's attributes for it.
    static void FinishLayout(NControl* parent, NLayout* layout, NXMLItem* element);
    static void FinishControl(NControl* parent, NControl* control, NXMLItem* element, uint8_t addToLayout);

private:
    // 32 buckets by NString::Hash, each sorted by name without regard to case.
    // Values in 8 buckets by the same hash, sorted alike.
    struct Registry {
        std::vector<std::unique_ptr<Creator>> buckets[32];
        std::vector<std::unique_ptr<ValueCreator>> valueBuckets[8];
        std::vector<LibraryRegistration> libraries;
        size_t librariesRun = 0;
        bool filled = false;
    };
    static Registry& Instance();
    static void RunLibraryRegistrations(Registry& registry);
};
