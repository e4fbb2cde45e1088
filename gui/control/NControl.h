#pragma once
// NControl: the base of every control and window of the GUI. Controls form a tree: a control owns its
// sub-controls (in creation order, which is also the hit-test and tab order), its layouts and its caption
// buttons; a control without a parent is a top-level window, which also owns the window lock that every
// control of its tree takes (exclusive for changes, shared for reads; re-entrant per thread; a tree
// without a lock yet runs unlocked) and the list of windows it owns.
//
// Sizes, colours, hit tests and painting come from the style of the control's top window; native windows
// from the window system of the GUI root, which keeps its per-window record in the control's per-system
// data table. The layouts, styles and window systems work on the geometry and state fields directly, under
// the window lock, so they are public.
//
// Rectangles are inclusive; the empty rectangle is 0, 0, -1, -1.

#include <atomic>
#include <cstdint>

#include "core/containers/NList.h"
#include "core/containers/NOwnerPointer.h"
#include "core/containers/NSystemDataTable.h"
#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "core/threads/NSynchronizationObject.h"
#include "graphics/NColor.h"
#include "graphics/NRect.h"
#include "gui/content/NContentData.h"
#include "gui/style/NStyleTypes.h"

class NBitmap;
class NButton;
class NCaptionButton;
class NControl;
class NCursor;
class NDrawer;
class NLayout;
class NLayoutBottom;
class NStatic;
class NStringList;
class NStyle;
class NWindowSystem;
class NXMLItem;
struct NSystemEvent;

// The record of the mouse events: the position in window coordinates.
struct NOnClickParams : NEventParams {
    int32_t x = 0;
    int32_t y = 0;
};

// How a control's help was asked for (the mode of NControl::ShowContextHelp).
struct NHelpRequest {
    static constexpr int32_t F1 = 0;        // the F1 key over a control: silence when there is no help
    static constexpr int32_t Explicit = 1;  // a caption's help button: a control without help says so
};

// What NControl::AddOkCancelButtons made: the bottom row and its buttons (null where none was made). The
// row and the buttons belong to the window.
// Also known as NOkCancelButtonRow, whose constructor NOkCancelButtonRow(window, with-cancel) is AddOkCancelButtons.
struct NOkCancelButtons {
    NLayoutBottom* row = nullptr;  // also known as layout
    NButton* ok = nullptr;         // also known as okButton ("okbutton")
    NButton* cancel = nullptr;     // also known as cancelButton ("cancelbutton")
};

// The single "Close" row of tool windows: a new bottom layout of the window holding the standard Close button
// "closebutton" (modal result 2), made the window's default control (bold, and the Enter key nobody used
// presses it), its minimal size the standard button's. The window owns both; the record only points at them.
// Made under the window's exclusive lock; defined in the controls library with the buttons. Making it is also
// known as NControl::AddCloseButton.
struct NCloseButtonRow {
    NCloseButtonRow() = default;
    explicit NCloseButtonRow(NControl* window);

    NLayoutBottom* layout = nullptr;
    NButton* closeButton = nullptr;
};

// One bit each. The values are indices into NControl::Flags, not masks.
enum class NControlFlag : uint8_t {
    Collapsed,
    Collapsable,
    PlacedByLayout,  // a layout (or the client-control rule) places the control
    AbsolutePosition,
    ShowsHoverLook,
    WindowShown,  // top-level windows: relayout and invalidation do nothing while clear
    SaveLayoutRatio,
    Visible,
    UseParentHelp,
    LeftButtonHeld,
    MiddleButtonHeld,
    RightButtonHeld,
    Enabled,
    TabStop,
    MouseOver,
    MouseTrackingOff,
    ShownModally,
    CloseOnEscape,
    ResizableHorizontally,
    ResizableVertically,
    Movable,
    MoveOnlyOnStyleAreas,
    BeingMoved,
    DetectMinimalSize,
    UseStyleDefaultSize,
    HasNativeWindow,
    Overlay,
    NotOwned,  // kept by DeleteChildren from index 1; its parent still deletes it otherwise
    Plastic,
    AdaptSize,
    PlasticAdaptSize,
    Prepared,  // set by each preparation of a top-level window (PrepareToShow)
    MoveToScreenCentre,
    SaveStateAutomatically,
    SaveWindowPosition,
    StateSavingEnabled,
    StyleAttached,
    ReparentNativeWindow,
    ShowsPressedLook,
    InvertedColours,
    InvertBackground,
    SystemBorder,
    TextShadow,
    TrackerValueBox,
    IncludedInHelp,
    // Presses on the control are not used by default (a caption panel's let the window move), and the control
    // stays enabled when its parent's children are not (EnablesChildren clear).
    // Also known as the passes-mouse-presses flag.
    PassThrough,
    SaveSubControlState,
    FirePressEvent,
    HelpProvider,  // set by controls that gather their children's help; none of the product's do so by default
    // Set by every layout of the control (UpdateLayout), also one that no window's relayout makes. Also known
    // as the laid-out flag, which a tree reads to know that its first layout is done.
    LayoutDirty,
    // Set by default: while clear, the children count as disabled. Also known as the active mark and as the
    // passes-enabled-state flag. There is no follows-parent's-enabled-state flag: the focus and event rules
    // count a control as disabled whenever its parent is (IsEnabledInTree), and those rules hold over the
    // control definition's walk, so every control follows its parent and such a flag would change nothing.
    EnablesChildren,
    TimerRunning,
    CancelByClosing,
    SaveWindowSize,
    // Further states the controls keep.
    PlacementChanged,       // the layout offset alone positions the control
    AcceptsDroppedFiles,    // dropped files stop here on their way up the tree
    ClosesOnFocusLoss,      // a modal window closes with result 2 when it loses the focus
    SaveOnlyWhenConfirmed,  // the state file is written only for modal results 0 and 1
    StateLoaded,            // the window's state file has been read
    PaintsOverlaysWhole,    // the window paints overlays over whole controls
    AdaptSizesOnShow,       // the next preparation fits the sizes to the content (set by a few dialogs); the
                            // "sizes adapted" flag kept the other way round
    // The window's minimal size has been detected. Also known as the prepared flag where a new style clears it
    // (RefreshWithNewStyle): every refresh prepares a top-level window, and this flag decides whether that
    // preparation measures the window anew.
    MinimalSizeDetected,
    PlacementRestored,  // the loaded state restored the window's position, size or maximized state
    PopupWindow,        // a pop-up window takes any mouse event while it has no focus
    OpenPopup,          // a menu bar whose sub-menu is open: it follows the mouse without the focus
    PluginEditor,       // the plug-in's editor window: its help page is titled with the module's name
    OverlayState0,      // bits 0 and 1 of GetOverlayState when the window's minimal size was detected
    OverlayState1,
    Passive,          // takes no mouse of its own: shows its parent's cursor, not repainted for hover or press
    NoCaptureOnLeft,  // a left press does not capture the mouse
    F1Help,           // top-level windows: F1 asks for help on the control under the pointer
    // Top-level windows: the native window lives inside a host's window. Also known as the fixed origin: such
    // a window is neither moved nor resized at its left and top borders.
    Embedded,
    // Top-level windows: the native window has the input focus. Also known as the has-focus flag.
    Active,
    AcceptsInput,     // set by default: the control may take the focus and gets the mouse over it
    ConsumesPresses,  // top-level windows, set by default: a press no control used counts as used
    ConfirmClose,     // top-level windows: closing by the user's command asks first (OnCloseRequest)
    // How the minimal-size pass treats the control (UpdateMinimalSize).
    LayoutsGiveSize,       // set by default: the layouts' needs count toward the minimal size
    KeepGivenMinimum,      // the minimum set by the program stays; the computed one is not stored
    ShrinkToMinimal,       // the control takes exactly its minimal size, even when that is smaller
    ChildrenExtendSize,    // children placed freely (not by a layout, not overlays) extend the minimal size
    MinimumToLayoutRatio,  // the layout ratios follow the minimal width and height
    KeepWindowSize,        // top-level windows: the pass never shrinks the window in a direction it cannot grow
    // Top-level windows: while set, no control of the window takes an invalid area and the paint pass hands
    // out none (the back buffer keeps its picture until the window is refreshed).
    PaintingSuspended,
    DefaultControl,  // a default control of its window (MakeDefault)
    Count
};

// The flag bits of a control.
class NControlFlags {
public:
    bool Test(NControlFlag flag) const noexcept {
        uint32_t i = static_cast<uint32_t>(flag);
        return (words_[i >> 6] >> (i & 63)) & 1u;
    }
    void Set(NControlFlag flag, bool on = true) noexcept {
        uint32_t i = static_cast<uint32_t>(flag);
        uint64_t bit = uint64_t(1) << (i & 63);
        words_[i >> 6] = on ? words_[i >> 6] | bit : words_[i >> 6] & ~bit;
    }
    void Clear(NControlFlag flag) noexcept { Set(flag, false); }

private:
    uint64_t words_[(static_cast<uint32_t>(NControlFlag::Count) + 63) / 64] = {};
};

class NControl : public NEventTarget {
public:
    // Border zones of a top-level window (corners set two bits).
    static constexpr uint8_t ZoneLeft = 1;
    static constexpr uint8_t ZoneRight = 2;
    static constexpr uint8_t ZoneTop = 4;
    static constexpr uint8_t ZoneBottom = 8;
    static constexpr int32_t Unbounded = 2147483647;

    // The registry that builds control trees from XML definitions (gui/control/NXmlLoader.h).
    class NXmlLoader;

    // Sets every field to its default, then the id: the given one, or the decimal text of the process-wide
    // counter of controls built without an id ("0" for the first). A control with a parent appends itself
    // to the parent's children and shares the parent's top window; without one it is its own top window.
    NControl(NControl* parent, const NString& id);
    NControl(const NControl&) = delete;
    NControl& operator=(const NControl&) = delete;

    // ---- The virtual operations, in their fixed order ---------------------------------------------------

    // Cancels owned windows, stops the timer, closes a visible native window, leaves the owning layout,
    // deletes layouts, style state, caption buttons and sub-controls, and leaves the parent, the root's
    // window list and the owner's owned windows.
    ~NControl() override;
    // Reads the attributes every control has, then builds the element's sub-elements as children. Flags
    // are written without the window lock: definitions are read while the tree is built, before it shows.
    // Subclasses call it first, then read their own attributes.
    virtual void LoadFromXML(NXMLItem* element);
    // Base: 0 and 0.
    virtual void GetMinimalContentSize(int32_t& width, int32_t& height);
    // Base: 0 and 0, then GetMinimalContentSize.
    virtual void GetContentSize(int32_t& width, int32_t& height);
    // Bit 0 horizontal, bit 1 vertical: the visible client control's answer, OR-ed with every layout's.
    // Also known as GetStretchDirections.
    virtual int32_t GetGrowDirections();
    // Fits the control to its current content: the computation of UpdateMinimalSize without the children,
    // with the layouts' current needs, a client control's shown size (a plastic one's minimum as there)
    // and GetContentSize. The control only grows (a window through SetSize); a shown window lays out
    // again. What it needs becomes its minimum, whatever DetectMinimalSize says.
    // Also known as NControl::AdaptSize.
    // Also known as NControl::ArrangeLayouts where a window's first preparation adapts the sizes.
    virtual void UpdateContentSize();
    // Axis 1: the content width for a content height; axis 0: the height for a width. The base throws.
    virtual int32_t ComputePlasticSize(int32_t axis, int32_t extent);
    // Called after the style computed the frame and client rectangles. Base: nothing.
    // Also known as NControl::AdjustClientRect.
    virtual void AdjustClientRects(NRect& frame, NRect& client);
    // Re-applies the style and recomputes the clip rectangle. No laid-out flag is kept and the renderer is
    // told nothing: nothing would read either.
    virtual void UpdateLayout();
    // Called after a top-level window's native window took the control's new size (SetSize, SetCollapsed);
    // the plug-in's editor passes the size on to the host. This is also the size-changed notification
    // (OnSizeChanged): one operation, so that the host hears of every size change the same way. Base: nothing.
    virtual void OnWindowResized();
    // The style's colour of a role for this control in its visual state.
    virtual NColor GetStateColor(NStdColor role);
    // NVisualState bits.
    virtual uint8_t GetVisualState();
    virtual void PaintBackground(NDrawer& drawer);
    virtual void Paint(NDrawer& drawer);
    // Base: Invalidate.
    virtual void Repaint();
    // Fills a help description: attribute "info" the control's help text (when it has one); control classes
    // add "controlname", "control" and "controlitem" sub-items describing their kind.
    virtual void GetHelpInfo(NXMLItem& info);
    virtual bool HasBuiltInHelp();
    // A top-level window opens the context help for control (the GUI root's, NWindows::ShowContextHelp);
    // others pass the request to their top window. mode is NHelpRequest::F1 for the F1 key over a control,
    // NHelpRequest::Explicit for a caption's help button (only that one reports a control without help).
    // Also known as NControl::RequestHelp.
    virtual void ShowContextHelp(NControl* control, int32_t mode);
    // Posts the changed event to the GUI queue when it has handlers (also known as NControl::PostChangeEvent).
    virtual void PostChanged();
    // Calls the changed event's handlers at once (also known as NControl::CallChangeCallbacks).
    virtual void NotifyChanged();
    // Offered every event before the control's handler: a top-level window's frame drags, and keys on
    // their way to the focused control (the base takes none: it only updates the cursor); not 0 when used.
    // child: for a mouse event the child under the pointer (or null), for a key this control's focus child
    // (null at the focused control).
    virtual int32_t PreprocessWindowEvent(NControl* child, NSystemEvent* event);
    // Offers a key press or release to this control's keyboard shortcuts: a
    // press is posted to the matching shortcut, a release is taken when it
    // ends one. True when a shortcut took the key.
    bool OfferKeyToShortcuts(const NSystemEvent& event);
    // Files dropped on the window: offered to the deepest visible control under the pointer (the window
    // itself when there is none), or rather to the nearest control on the way up from it that accepts
    // dropped files; that control's OnFilesDropped answers. False while an open modal window blocks the
    // window, and when no control on the way accepts files.
    bool DropFiles(const NStringList& files);
    // Dropped files offered to a control that accepts them; true when it took them. Base: the parent's
    // answer, false at the top.
    virtual bool OnFilesDropped(const NStringList& files);
    // A left press on a top-level window starts a resize or move drag; true when it did.
    virtual bool OnFrameMouseDown(NSystemEvent* event);
    // The base event handler; not 0 when used.
    virtual int32_t OnEvent(NSystemEvent* event);
    // Whether the window may close. Base: a window with the ConfirmClose flag asks the user "Are you sure you
    // want to close the application?" (translated; NWindows::askQuestion, "Yes" the default) and answers yes or
    // no; without the flag, or while no message box is installed, yes.
    virtual bool OnCloseRequest(NOnClickParams* params);
    virtual void OnCollapsedChanged();
    // The window system's capture of the window ended: the capture chain and the hover chain are dropped,
    // the control processes a mouse-left event at the pointer (which drops its held buttons) and the
    // hovered controls are found again there.
    // Also known as NControl::OnMouseExit.
    virtual void OnCaptureLost();
    // The mouse came over the control: it is marked hovered and becomes its parent's hovered child, and it
    // processes a mouse-entered event at the pointer. A window then asks the window system to report the
    // mouse leaving it and returns whether the system took the request; other controls return what their
    // handling of the event answered.
    virtual int32_t OnMouseEnter();
    // The mouse left the control: a window first cancels the leave report it asked for; the hovered control
    // below leaves first, then the control drops its hover mark, its captured child and its parent's
    // hovered-child link, and processes a mouse-left event at the pointer (which drops its held buttons).
    // Returns what its handling of the event answered.
    virtual int32_t OnMouseLeave();
    // The cursor kind (NStdCursor) for a point of the control (control coordinates); a control may hand its own
    // cursor through custom (the base never writes it). Base, in this order: a top-level window answers by the
    // frame zones there (GetFrameHitArea: none "arrow", left or right "arrowlr", top or bottom "arrowud", a
    // corner "size"); a control with the link flag (FirePressEvent) "link"; a passive control its parent's
    // answer at the same point; any other "arrow". Shared lock.
    virtual int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr);
    // Calls the closed event's handlers.
    virtual void FireClosed();
    // Shows the window, runs its modal loop and returns the modal result.
    // Also known as NWindow::ShowModal.
    virtual int32_t ShowModal(NControl* owner);
    // Shows the window and returns at once.
    // Also known as NWindow::Show.
    virtual void Show(NControl* owner);
    // Shows the top-level window as it is, neither modal nor activated (its owner, modal state and
    // closing on focus loss untouched), then the windows it owns that were shown with it.
    void ShowWindow();
    // Starts a resize drag of the given frame zones from a press at x, y (window coordinates): the position
    // is taken from the native window, the drag rectangle computed (and shown as an outline when the window
    // system does not size windows live), and the mouse captured (CaptureMouse). Nothing while maximized.
    // Exclusive lock.
    // Also known as NControl::BeginResize.
    virtual void BeginFrameResize(int32_t x, int32_t y, uint8_t zones);
    // Starts a move drag with the grab point x, y (window coordinates); nothing while maximized. Exclusive
    // lock.
    // Also known as NControl::BeginMove.
    virtual void BeginWindowMove(int32_t x, int32_t y);
    // A new size given by the system: when it differs, a window that is not collapsed takes it (at least
    // its minimum), and a shown window, collapsed or not, is refreshed. Exclusive lock.
    virtual void OnSystemResize(int32_t width, int32_t height);
    // The border zones a resize may start from at a point of a top-level window (window coordinates).
    virtual uint8_t GetFrameHitArea(int32_t x, int32_t y);
    // Passes the question to the parent; false at the top.
    virtual bool QueryParent(int32_t code, NObject* sender, void* data);
    // Invalidates the control and has the window system paint it at once, when the window is shown.
    virtual void Redraw();
    // Stores the control's state into element ("collapsed", toggle caption buttons, a window's placement,
    // sub-controls that save their state); true when it stored anything worth keeping.
    virtual bool SaveState(NXMLItem* element);
    // Applies a stored state; a window's placement is bounded to the work area it lands on.
    virtual void LoadState(NXMLItem* element);
    // The control's two overlay-state bits (bit 0 and bit 1), kept by window preparation. Base: 0.
    virtual uint8_t GetOverlayState();
    // An event nobody in the window used, offered to the window's default controls in registration order
    // (RegisterDefaultControl); not 0 when used. Base: 0.
    virtual int32_t OnUnhandledEvent(NSystemEvent* event);

    // ---- Construction and tree -----------------------------------------------------------------------

    // Every field back to its default; the id becomes "IDNotDefined". ClosesOnFocusLoss starts as
    // CloseWhenDeactivatedDefault says.
    void ResetDefaults();
    // The GUI-wide default of ClosesOnFocusLoss, copied into every control at its reset: off in the
    // library, switched on by a plug-in's module when it starts, so that a modal window of an editor
    // ends (result 2) when the user turns to the host instead of waiting hidden behind the host's
    // windows. Message boxes clear it for themselves.
    // Also known as the control default of the plug-in-window flag.
    static std::atomic<bool> CloseWhenDeactivatedDefault;
    // Deletes sub-controls from index start on (keeping, from index 1 on, those marked not owned); true
    // when the window's focused control was among them.
    bool DeleteChildren(int32_t start);
    void DeleteLayouts();
    // Moves the most recently added layout to position (limited to 0 .. count - 1) of the layout list; the
    // layouts from there on shift by one. Exclusive lock.
    void MoveLastLayout(int32_t position);
    // The style kind of a button face (Button) when on, else none (NoBackground). Exclusive lock.
    // Also known as NButton::SetShowBackground.
    void SetButtonLook(bool on);
    // Also known as NControl::SetLinkedControl.
    void SetClientControl(NControl* child);
    void SetOwnerWindow(NControl* owner);
    void RegisterDefaultControl();
    // Makes the control a default control of its window: bold font, and it is offered the window's events
    // that nobody used (the Enter key of a dialog). The window's list of default controls takes the place of
    // a "default button" flag on the button.
    void MakeDefault();
    // Caption buttons are owned by the control from here on (exclusive lock): inserted at index (clamped
    // into the list), appended, or all deleted.
    void InsertCaptionButton(int32_t index, NCaptionButton* button);
    void AddCaptionButton(NCaptionButton* button);
    void DeleteCaptionButtons();
    // Ids of the outermost ancestor down to the control joined by "_", each cut to maxChars when maxChars
    // is 0 or more; empty ids are skipped.
    NString GetIdPath(int32_t maxChars) const;
    NString GetId() const;
    // The window's state file (gui/control/NControlState.h); false, path emptied, when it gets none.
    bool GetStateFilePath(NString& path) const;
    // Writes the window's state to its file through a new file that replaces the old one only once it is
    // whole. Failures are dropped.
    void SaveStateFile();
    // Reads the window's state file, when there is one, and applies it: 0 after loading, 1 when there is
    // no file or the reading failed (the failure is dropped).
    int32_t LoadStateFile();
    // A copy of the owned windows, taken under the shared lock, to walk while windows change.
    NList<NControl*> GetOwnedWindows() const;

    // ---- Locks and style -------------------------------------------------------------------------------

    // The top window's lock, or null for a tree that is not a window yet.
    NERWLock* GetWindowLock() const noexcept;
    // Holds the window lock for the holder's scope (nothing without a lock).
    NSynchronizationObjectHolder LockShared() const { return NSynchronizationObjectHolder(GetWindowLock(), 0); }
    NSynchronizationObjectHolder LockExclusive() const { return NSynchronizationObjectHolder(GetWindowLock(), 1); }
    // The top window's style, else the GUI root's default style, else null.
    NStyle* GetStyle() const noexcept;
    // The GUI root's window system, or null.
    static NWindowSystem* GetWindowSystem() noexcept;
    // The buttons and modifier keys held now (the modifier bits of NSystemEvent), from the window system; 0
    // without one.
    static void GetMouseAndModifierState(uint8_t& state);
    bool IsTopLevel() const noexcept { return parent == nullptr; }

    // ---- Flags ----------------------------------------------------------------------------------------
    bool GetFlag(NControlFlag flag) const noexcept { return flags.Test(flag); }
    void SetFlag(NControlFlag flag, bool on = true) noexcept { flags.Set(flag, on); }

    // ---- Texts and state --------------------------------------------------------------------------------
    void SetHelp(const NString& text);
    NString GetCaption() const;
    // Drops the cached caption content; a changed text or type is stored, becomes a window's title and
    // refreshes the control.
    void SetCaption(const NString& text, NCaptionType type);
    void SetCaptionType(NCaptionType type);
    // Refreshes only when the flags change.
    void SetCaptionFlags(uint8_t newFlags);
    // The font (NStdFont) and the background kind the style paints; each stored under the exclusive lock and
    // the control invalidated.
    void SetFont(int32_t newFont);
    void SetControlType(NControlType type);
    void SetEnabled(bool enabled);
    static void SetEnabled(const NList<NControl*>& controls, bool enabled);
    // Whether the control's children count as enabled (EnablesChildren; the pass-through ones, such as a
    // caption bar's buttons, stay usable). A change refreshes the control, and a focused control below it that
    // no longer counts as enabled passes the focus on, so that keys stop reaching it. Exclusive lock.
    void SetContentEnabled(bool enabled);
    // The control's user value: the integer held under key 0 of its data table (an index, a mode number, a
    // folder kind), replacing the one it had.
    void SetUserValue(int32_t value);
    // The user value, or fallback when none was set.
    int32_t GetUserValue(int32_t fallback = -1) const noexcept;
    void SetSize(int32_t newWidth, int32_t newHeight);
    void KillTimer();

    // ---- Geometry ---------------------------------------------------------------------------------------
    NRect GetRectInWindow() const;
    void UpdateWindowPosition();
    void ApplyStyleDefaultSize();
    void ApplyStyleDefaultSizes();
    void AdaptSizes();
    // ComputeClientAreas: the style's client rectangle (frameRect) and layout area (clientRect), changed by
    // AdjustClientRects, and the full layout area (laidOutClientRect) a copy of the layout area.
    void UpdateClientRects();
    int32_t GetPlasticExtent(int32_t axis, int32_t otherExtent);
    // Positions the control in a layout cell (inclusive) by its ratios, borders and placement bits.
    void PlaceInCell(const NRect& cell);
    // Applies the layouts in order to the client rectangle; the rest becomes the client rectangle and
    // holds the client control.
    // Also known as NControl::ArrangeClientArea, which UpdateLayout runs as UpdateWindowPosition,
    // UpdateClientRects and this.
    void ArrangeLayouts();
    // The minimal size, children first (NLayoutComputeOwnerSize, framed by the style). A control with
    // PlasticAdaptSize also takes at least the size FitPlasticToScreen gives it. The result is stored as
    // the minimum with DetectMinimalSize, unless KeepGivenMinimum keeps the one the program set (which
    // then counts as the result). A control with AdaptSize that is no overlay then grows to it, or takes
    // it exactly with ShrinkToMinimal; a window without KeepWindowSize takes it exactly in each direction
    // GetGrowDirections does not report.
    void UpdateMinimalSize();
    // Fits a control whose height follows its width to the shape of its monitor's work area (width over
    // height, times aspectFactor): four halvings between its narrowest width and the whole work area's
    // width, each keeping the end nearer that shape; the content width and height in and out are raised
    // to the wide end's. Measured as a plastic control (ComputePlasticSize); nothing changes without a
    // work area or with a factor that is not above 0. Exclusive lock.
    void FitPlasticToScreen(int32_t& width, int32_t& height);
    bool IsVisibleOnScreen() const;
    void InvalidateLayoutTree();
    static void InvalidateControls(const NList<NControl*>& controls);
    // The width and height shown: the collapsed size when collapsed and one is set.
    int32_t ShownWidth() const noexcept;
    int32_t ShownHeight() const noexcept;

    // ---- Style ------------------------------------------------------------------------------------------
    void SetStyle(NStyle* newStyle);
    void AdoptStyleOf(NControl* other);
    void DetachStyleState();
    void RefreshWithNewStyle();
    // Clears the caption flags' help bit when neither the control (its help text or built-in help), its shown
    // caption buttons nor its visible children have help.
    // Also known as NControl::UpdateHelpButtonFlag.
    void DropUnusedHelpButton();

    // ---- Hit testing, mouse-over, focus ring, window frame --------------------------------------------
    bool HitTest(int32_t x, int32_t y);
    bool HitTestMoveArea(int32_t x, int32_t y);
    NControl* ControlFromPoint(int32_t x, int32_t y);
    NControl* ControlAtPoint(int32_t x, int32_t y);
    void RebuildTabOrder();
    void UpdateMouseOver(int32_t x, int32_t y, NControl* found = nullptr);
    void UpdateMouseCursor();

    // ---- Operations the controls build on ------------------------------------------------------------
    // Routes an event of the window system through the tree: mouse events to the captured child or else
    // to the enabled sub-control that accepts input under the point (mouse-over kept up to date on the
    // way), then to the control itself (a button release only when the press was on it); key events to the
    // focused control, after every level on the way down to it (the control included) was offered them
    // through PreprocessWindowEvent; a window handles a key itself only while none of its controls has the
    // focus. A key press or release the handler left goes to the keyboard shortcuts of the controls from
    // the focused one up to the window, nearest first.
    // The style's pre-filter and the window's frame drags come first. A control handles an event with
    // BeforeEvent, OnEvent and AfterEvent. An event a window's controls left unused is offered to its
    // default controls, then F1 asks for help (also when a shortcut took it); a press is used unless the
    // control passes presses on or its window does not consume them. Not 0 when a control used it.
    int32_t ProcessEvent(NSystemEvent* event);
    // ProcessEvent on this control: an event made up by code (a host's key) enters the tree here.
    int32_t SendEvent(NSystemEvent* event);
    // Hands an event to a control that may live in another window: a mouse event's point is moved from
    // this control's window into the target's (by the windows' screen positions) first, so that it names the
    // same point of the screen.
    int32_t ForwardEvent(NControl* target, NSystemEvent* event);
    // The control and every visible control below it are being hidden: the renderer drops what it keeps
    // for each, and each processes the control-hidden event.
    void SendHideEvent();
    // What every control does before its own handler: a press focuses the control (when it may take the
    // focus), fires the link-press event (left press inside the client rectangle with FirePressEvent),
    // captures the mouse (not for a left press with NoCaptureOnLeft) and marks the button held; a double
    // click captures and marks the button; presses and the mouse entering repaint a control with a hover
    // look; gaining or losing the focus repaints a control that is not passive; the window's activation
    // sets or clears its active mark (and, when gained, updates the cursor).
    void BeforeEvent(NSystemEvent* event);
    // What every control does after its own handler; returns result unchanged. A button release clears the
    // button's held mark, gives the capture back and, when the point lies in the client rectangle, posts
    // the click event of that button; a double click inside posts the double-click event; the mouse
    // leaving clears every held mark. The events are posted to the GUI queue rather than called, so that a
    // handler may delete the control (or its window) the routing is still inside.
    int32_t AfterEvent(NSystemEvent* event, int32_t result);
    // Collapses or expands the control and its collapse group.
    void SetCollapsed(bool collapsed);
    // SetCollapsed with the opposite of the collapsed flag: the caption's collapse button.
    void ToggleCollapsed();
    // Asks for the visible part of the control to be painted again (shared lock). Nothing while the window is
    // not shown or its painting is suspended, or while the control is not on screen; the window system is
    // asked only when the control's pending invalid area grew (AddToInvalidArea), so that a second request
    // for the same area before the next paint pass costs nothing.
    void Invalidate();
    // The same for a rectangle of the control (control coordinates): the caller's rectangle is cut to the
    // control's clip rectangle in place. Takes no lock: the caller holds the window lock.
    void InvalidateRect(NRect& rect);
    // Merges rect (control coordinates) into the control's pending invalid area through the style's renderer
    // (AddRepaintRect without one), under the paint lock; true when the area grew. False for an empty
    // rectangle and while the window's painting is suspended.
    bool AddToInvalidArea(const NRect& rect);
    // The whole control into its pending invalid area (shared lock); the paint pass does it for a window
    // whose back buffer was made or resized. Nothing for an empty control or while painting is suspended.
    void InvalidateWholeArea();
    // The paint pass's first step, from the window down (shared lock, paint lock): each control's pending
    // invalid area becomes its paint area and is emptied. rect (control coordinates, or null) joins the
    // control's area and marks it painted; each visible child gets the part of the paint area it covers, a
    // hidden or empty child loses its marks and areas. Nothing while the window's painting is suspended.
    void DistributePaintArea(const NRect* rect);
    // The last pass of painting, after the tree painted its areas: for the control and then each sub-control,
    // the style's renderer paints the control's overlay over the part of its paint area inside its clip
    // rectangle; then the painted callbacks run with the control as sender. Nothing for a control that is
    // not visible on screen. Runs on the GUI thread under the window's shared lock.
    void PaintOverlays();
    // Merges a rectangle into the area the renderer repaints and sets the repaint-pending byte; false
    // when the area already held it.
    bool AddRepaintRect(const NRect& rect);
    // Nothing while the window is not shown (exclusive lock): a top-level window is prepared again
    // (NWindow::PrepareToShow); any other visible control is invalidated and its tree laid out again.
    void Refresh();
    // Shows or hides the control (exclusive lock; nothing when unchanged): a control hidden while on screen and
    // the visible controls below it process the control-hidden event; the linked control (chainedControl)
    // follows; the focus leaves a hidden control that had it or held it below (FocusNext); then a shown
    // window's parent lays out again or repaints the control's place.
    void SetVisible(bool visible);
    // Ends the mouse capture: the control's own captured child goes, then the capture chain above it.
    void ReleaseCapture();
    // Ends the capture chain above the control (and the window's system capture); the control keeps its
    // own captured child.
    void ReleaseCaptureInParents();
    // Routes the mouse to the control until ReleaseCapture: every ancestor's captured child points down to
    // it (CaptureMouseFor), and the window takes the system's capture first.
    void CaptureMouse();
    // One level of the capture's way up: child becomes the captured child and the hovered one (a hovered
    // sibling leaves first), then the parent does the same for this control. Exclusive lock.
    void CaptureMouseFor(NControl* child);
    // Whether the control holds the mouse itself: its parent's captured child, with none of its own.
    // Also known as NControl::HasMouseCapture.
    bool HoldsCapture() const;
    // Whether the control is enabled in its tree: its own enabled flag, and on each step up from a control to its
    // parent, the parent enabled and, unless the control passes through (PassThrough), the parent's children
    // enabled (EnablesChildren). Shared lock.
    // Also known as NControl::IsEnabledInWindow (the parent's passes-enabled-state flag is EnablesChildren).
    // The controls' rule holds over the base class's account of that flag (a parent that does not pass its
    // state on leaves its children enabled): a panel switched off with SetContentEnabled(false), as parameter
    // panels and envelope editors switch their groups, must make its children unusable, or they would go on
    // taking clicks and keys while shown greyed out.
    bool IsEnabledInTree() const;
    void SetHoveredChild(NControl* child);
    // Whether the control may take the focus: a tab stop that accepts input and is enabled in its tree, and on
    // screen unless the top-level window's native window is not visible yet (a window being built may give the
    // focus to a control before it shows). Shared lock.
    bool CanTakeFocus() const;
    // The next (previous) control of the tab ring, from this one on, that may take the focus; the control itself
    // when the walk comes back to it, null where the ring is broken. Shared lock.
    NControl* FindNextFocusable() const;
    NControl* FindPreviousFocusable() const;
    // Gives the focus to FindNextFocusable (FindPreviousFocusable); when nothing could take it and the window's
    // focused control may no longer have it, the window keeps no focused control. Exclusive lock.
    void FocusNext();
    void FocusPrevious();
    // Gives the control the keyboard focus (exclusive lock): a top-level window is first activated (Activate);
    // a control that has the focus already or may not take it (CanTakeFocus) changes nothing; otherwise the
    // window's focused control and the focus path (each ancestor's focusChild) lead to the control, the control
    // that had the focus processes the focus-lost event, then this one the focus-gained event.
    void SetFocus();
    // Whether the control is its window's focused control (shared lock).
    bool IsFocused() const;
    // Whether the control lies on the focus path: the focused control or one of its ancestors (shared lock).
    bool HasFocus() const;
    // Brings the window that takes the user's input to the front: the innermost open modal window that blocks
    // the control's window (NWindow::GetBlockingModalWindow), else the control's own top-level window. Shared
    // lock. Returns the window system's answer (false without a system or a native window).
    bool Activate();
    // Whether no open modal window blocks the control's window (shared lock).
    bool IsNotBlockedByModal() const;
    void UpdateWindow();
    // Maximize or restore a resizable top-level window (exclusive lock): the capture is released, the window
    // system maximizes or restores the native window, and any move or resize drag of the window ends.
    void MaximizeWindow();
    void RestoreWindow();
    // Restores the window when the window system shows it maximized, else maximizes it: the caption's
    // maximize button and a double click on a maximizable caption.
    void ToggleMaximize();
    // Minimizes the control's top-level window and, while the window just minimized was shown for an owner
    // (ShownModally), that owner too, up the chain; nothing while a window of the chain is blocked by another
    // open modal window (NWindow::IsOwnerChainUnblocked). A window inside a host's window is left to the host
    // and ends the chain. Any resize or move drag of the window ends. The caption's minimize button calls it.
    // Exclusive lock.
    void Minimize();
    // Moves the top-level window to x, y (screen) kept inside the work area of the monitor nearest that point:
    // pushed left and up by what passes the right and bottom edges, then right and down to the left and top
    // edges (so a window larger than the area keeps its top-left corner in it). A window without a native window
    // takes the point as it is. Menus and pop-ups place themselves with it. Exclusive lock.
    void SetPositionInWorkArea(int32_t x, int32_t y);
    // Whether the window system shows the control's top-level window maximized (shared lock).
    bool IsWindowMaximized() const;
    // Gives the control's top-level window the native rectangle (screen coordinates, inclusive). Shared lock.
    void SetWindowRect(const NRect& rect);
    // The resize drag's frame, as kept by the drag, drawn by the window system (shared lock): the first
    // passes 0 as the frame flag, the second 1. Also known as NWindow::EraseDragOutline and
    // NWindow::DrawDragOutline.
    void DrawDragFrame();
    void DrawDragFrameEx();
    // The pointer in the top-level window's client coordinates (shared lock), in the control's own
    // coordinates (shared lock), and on the screen.
    void GetCursorPosInWindow(int32_t& x, int32_t& y);
    void GetCursorPosInControl(int32_t& x, int32_t& y);
    void GetCursorPosOnScreen(int32_t& x, int32_t& y);
    // The screen position of the control's top-left corner: the pointer on the screen, less the pointer in the
    // window, plus the control's window position (shared lock). Pop-ups place themselves next to controls by it.
    void GetScreenPosition(int32_t& x, int32_t& y);
    // Moves the pointer to a point of the control (control coordinates): false, the pointer left where it is,
    // while tablet mode is on (core/NTabletMode.h); otherwise the window system's answer. Value drags and the
    // graphs that pull the pointer back go through it.
    bool SetCursorPosition(int32_t x, int32_t y);
    // Has the window system put the top-level window's native window inside a host's native window
    // (a child window there), or, with null, take it out again (a pop-up window); Embedded follows.
    void EmbedInParentWindow(void* nativeParent);
    // Shows the cursor for a point of the control (control coordinates) through the window system, with the
    // style's cursor of its kind: the GUI root's application cursor while one is set; else, while the
    // top-level window is active, the kind (and the control's own cursor) GetCursorAt gives; else the arrow.
    // Shared lock.
    void UpdateCursor(int32_t x, int32_t y);
    NRect GetMonitorWorkArea() const;
    static NRect GetMonitorWorkArea(const NControl* control);
    // Frame drags of PreprocessWindowEvent, at the pointer x, y (window coordinates); true when a drag took
    // the event. A left release ends a drag: a resize takes the rectangle computed at the release point and
    // the window is painted again. A move follows the drag: the window moves by the pointer's way from the
    // grab point, or takes the resize's rectangle (only its outline is drawn when the window system does not
    // size windows live). The end of a drag gives the mouse back (ReleaseCaptureInParents). The release takes
    // the exclusive lock; a move the shared one, and the exclusive one while a drag runs.
    bool EndFrameDrag(int32_t x, int32_t y);
    bool DragFrameTo(int32_t x, int32_t y);
    // The rectangle of a resize drag (dragRect_, screen coordinates) from the pointer x, y (window
    // coordinates), the frame zones, the position, size and size limits. The dragged left (top) edge
    // follows the pointer down to the minimum size; the right (bottom) edge gives the size x (y); the size
    // is then kept between the minimum and the maximum, or the minimum in a direction that is not
    // resizable. No lock of its own.
    void ComputeDragRect(int32_t x, int32_t y);
    // Puts a label showing face in front of control in the parent's last layout (a new two-column grid when
    // the parent has none), so that in a grid the two share a row: a static with the control's id followed
    // by "Label" and layout ratios 0, then the control, which stretches across (horizontal ratio 100) and
    // keeps the label as its chained control (enabled and disabled with it). Under the parent window's
    // exclusive lock. The static being a concrete control, this is defined in the controls library.
    static NStatic* AddLabel(NControl* parent, const NSharedContent& face, NControl* control);
    // A dialog's button row: a new bottom layout of window with the standard OK button "okbutton" (modal
    // result 1, at least 20 pixels of client height, made the window's default control) and, with withCancel,
    // the standard "cancelbutton" (modal result 2). Under the window's exclusive lock; defined in the controls
    // library with the buttons.
    static NOkCancelButtons AddOkCancelButtons(NControl* window, bool withCancel);
    // The icon-only OK and Cancel row of small editing windows: a bottom layout moved to the front of the
    // window's layouts (so that it takes the lowest strip whatever rows exist), "buttonok" (icon "ok", modal
    // result 1) and "buttoncancel" (icon "cancel", modal result 2), both default controls unless noDefault.
    static void AddOkCancelIconButtons(NControl* window, bool noDefault);
    // The caption as a content (shared lock): the caption content when one is set (one reference more),
    // else a new single-line content of the caption text with text flags 24.
    NSharedContent GetCaptionContent() const;
    // Keeps a reference to the content as the caption's drawable form (the previous one released); the
    // control is not invalidated.
    void SetCaptionContent(const NSharedContent& content);
    // Drops the control's reference to its caption content.
    void ReleaseCaptionContent() noexcept;

    // ---- Fields, in declaration order ------------------------------------------------------------------

    NControlFlags flags;
    NSystemDataTable<16> systemData;
    NString id;
    NStyle* style = nullptr;  // top-level windows; not owned
    NList<NControl*> children;
    NControl* topWindow = nullptr;
    NList<NControl*> defaultControls;
    NControl* parent = nullptr;
    NControl* nextInTab = nullptr;
    NControl* previousInTab = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t minimalWidth = 0;
    int32_t minimalHeight = 0;
    int32_t maximalWidth = Unbounded;
    int32_t maximalHeight = Unbounded;
    int32_t minimalClientWidth = 0;
    int32_t minimalClientHeight = 0;
    int32_t collapsedWidth = 0;
    int32_t collapsedHeight = 0;
    int32_t layoutOffsetX = 0;
    int32_t layoutOffsetY = 0;
    int32_t windowX = 0;
    int32_t windowY = 0;
    NRect frameRect;          // the client rectangle
    NRect clientRect;         // the layout area
    NRect laidOutClientRect;  // the full layout area
    // In window coordinates, not the control's own: painting and hit testing, its only readers, work in
    // window coordinates.
    NRect clipRect;
    NControl* nextInCollapseGroup = nullptr;
    int32_t layoutSpace = 0;  // or two int16 grid spans: columns low, rows high
    int32_t layoutRatioX = 100;
    int32_t layoutRatioY = 100;
    int32_t layoutBorderX = 0;
    int32_t layoutBorderY = 0;
    float aspectFactor = 1.0f;  // multiplies the screen's aspect ratio in FitPlasticToScreen
    NControl* clientControl = nullptr;
    NList<NLayout*> layouts;
    NLayout* owningLayout = nullptr;  // not owned
    uint8_t placement = 1;            // NAlignment: left, centred vertically
    NRect repaintRect;                // control coordinates; the pending invalid area since the last paint pass
    NRect paintRect;  // control coordinates; the paint pass's area of the control, for painting and overlays
    uint8_t repaintPending = 0;
    uint8_t paintPending = 0;
    NString caption;
    NSharedContent captionContent;  // dropped whenever the caption changes
    NCaptionType captionType = NCaptionType::None;
    NControlType controlType = NControlType::Control;
    int32_t font = 0;  // NStdFont
    uint8_t captionFlags = 15;
    NList<NCaptionButton*> captionButtons;
    NString help;
    NEvent<NOnClickParams> leftClick;
    NEvent<NOnClickParams> rightClick;
    NEvent<NOnClickParams> middleClick;
    NEvent<NOnClickParams> leftPress;
    NEvent<NOnClickParams> leftDoubleClick;
    NEvent<NOnClickParams> rightDoubleClick;
    NEvent<NOnClickParams> middleDoubleClick;
    NEvent<NOnNotifyParams> changed;
    NCallback<NOnNotifyParams> changedCallbacks;
    NEvent<NOnNotifyParams> closed;
    // Called with the control as sender after the control and its sub-controls were painted (PaintOverlays).
    NCallback<NOnNotifyParams> paintedCallbacks;
    // A top-level window's shortcuts: a key press that a record takes is posted to the GUI queue and used.
    NOnKeyboardShortcut keyboardShortcuts;
    NControl* focusedControl = nullptr;  // top-level windows
    // On the focus path: the child through which the path leads down to the focused control (written by
    // SetFocus; links left from an earlier path are harmless, as the path is always read from the top).
    NControl* focusChild = nullptr;
    NControl* chainedControl = nullptr;  // the linked control: follows this one's enabled state and visibility
    NControl* hoveredChild = nullptr;
    NControl* capturedChild = nullptr;
    int32_t modalResult = 0;
    NControl* ownerWindow = nullptr;  // top-level windows
    NList<NControl*> ownedWindows;    // top-level windows
    // Also known as the window's background bitmap: drawn as its background, and a window that has one
    // asks its style for no shape. Top-level windows; not owned.
    NBitmap* windowShape = nullptr;
    uint8_t frameBorderWidth = 6;
    uint8_t resizeDrag = 0;
    int32_t dragOriginX = 0;  // a move's grab point, window coordinates
    int32_t dragOriginY = 0;
    NOwnerPointer<NERWLock> windowLock;  // top-level windows

private:
    void DeleteChild(NControl* child, bool clearCaptureChain);
    // The size the control needs with its style's frame: its minimal needs, or its current ones.
    void ComputeOuterSize(bool minimal, int32_t& outerW, int32_t& outerH);
    // Stores a size the size passes computed: a window through SetSize (refreshed when shown); on a shown
    // window any other control makes its layout-placing parent lay out again, or repaints itself.
    void TakeComputedSize(int32_t newWidth, int32_t newHeight);
    // Offers a window's unused event to its default controls; not 0 when one used it.
    int32_t OfferUnhandled(NSystemEvent* event);
    // The last steps for a mouse event the control's routing left with result: a window offers an unused
    // event to its default controls, and an unused press counts as used when the window consumes presses
    // and the control does not pass them on.
    int32_t FinishMouseEvent(NSystemEvent* event, int32_t result);
    void MoveFocus(bool forward);
    NControl* FindFocusable(bool forward) const;
    // Offers a key event to the style's pre-filter and to PreprocessWindowEvent of every level from the
    // window's child on the way to the focused control down to that control; the first that uses it ends
    // the walk. Not 0 when one used it.
    int32_t OfferKeyAlongFocusPath(NControl* focused, NSystemEvent* event);
    // An event no handler used: a key press or release goes to the keyboard shortcuts of the controls from
    // `from` up to this one, nearest first; then a window offers what is still unused to its default
    // controls and answers F1. Not 0 when used.
    int32_t OfferUnusedEvent(NControl* from, NSystemEvent* event);
    // A window's F1 (with F1Help): context help on the deepest control under the event's point.
    void RequestF1Help(const NSystemEvent* event);
    // The mouse part of ProcessEvent.
    int32_t RouteMouseEvent(NSystemEvent* event);
    // The control's own handling of an event: BeforeEvent, OnEvent, AfterEvent.
    int32_t HandleOwnEvent(NSystemEvent* event);
    // Whether the event's point lies in the client rectangle.
    bool IsInClientRect(const NSystemEvent* event) const;
    // Posts a click event with the control as sender and the event's point.
    void PostClick(NEvent<NOnClickParams>& click, const NSystemEvent* event);
    // Invalidates a control that shows a hover look and is not passive.
    void RepaintFeedback();
    void SetMaximized(bool maximize);
    // Ends a move or resize drag of the window without applying it: maximizing, restoring and minimizing
    // take the window out of any drag (exclusive lock).
    void EndFrameDragState();
    // An event of the type at the pointer's place in the window, with the buttons and keys held now.
    NSystemEvent PointerEvent(uint32_t type);
    // Gives the window the rectangle (screen coordinates) of a resize drag: an embedded window takes only its
    // size (SetSize), any other window the whole rectangle (SetWindowRect).
    void ApplyDragRect(const NRect& rect);
    // The start of a frame drag, under the caller's exclusive lock: the position becomes the native window's
    // top-left corner; false for a maximized window or an inner control.
    bool StartFrameDrag();

    // The rectangle of a resize drag (screen coordinates): its outline, or what the window takes as it goes.
    NRect dragRect_;
};

// A top-level window. Its operations take any top-level control.
class NWindow : public NControl {
public:
    NWindow(NControl* parent, const NString& id);

    // Closes the window with modal result 2, after doing the same for every window it owns.
    static void Cancel(NControl* window);
    // Closes a shown window with a result.
    static void Close(NControl* window, int32_t result);
    // The user's close command (close button, Escape): the window and first every window it owns close
    // with modal result 2, as Cancel does.
    static void CloseFromUser(NControl* window) { Cancel(window); }
    // The caption's close button: closes from the user when the window's OnCloseRequest agrees.
    static void OnCloseButton(NControl* window, NOnClickParams* params);
    // Hides the window and every window it owns, reactivates the owner and calls the closed handlers.
    // Also known as NControl::Close (windows and pop-ups are the controls that close).
    static void DoClose(NControl* window);
    // Prepares the window before it is shown.
    static void PrepareToShow(NControl* window);
    // Moves the window to the middle of the work area of its owner's monitor, or of the primary work area
    // when it has no owner (shared lock): ((left + right) / 2 - width / 2, (top + bottom) / 2 - height / 2)
    // with its shown size. A dialog of an editor on a second monitor opens there. Nothing without a
    // native window.
    static void CenterInWorkArea(NControl* window);  // also known as NControl::MoveToScreenCenter
    // Takes the native window's screen rectangle as the window's position; with apply, also as its size: a
    // collapsed window as its collapsed size (nothing more when that is unchanged), any other through
    // SetSize, each side at least the minimum, and the window is refreshed. The native window may have been
    // moved or sized without the window hearing of it (maximized, restored, placed by the system). Nothing
    // without a native rectangle, and nothing while the window is minimized (the rectangle is then the
    // icon's). Exclusive lock.
    static void TakeNativeRect(NControl* window, bool apply);
    // Shows the control's top-level window without a modal loop for the owner it has, brings it to the
    // front with the keyboard focus and has it painted at once, for a window that must be seen before the
    // GUI thread goes back to its messages (a progress window over blocking work). Under the window lock.
    static void ShowNow(NControl* window);
    // The first of the window's owned windows, depth first in list order, that is shown modally and on
    // screen (each window's owned windows are searched before the next one), or null. Each window is read
    // under its own shared lock.
    static NControl* FindShownModalWindow(NControl* window);
    // FindShownModalWindow on the window, then on each window found while one is found: the last one, or
    // null.
    static NControl* FindInnermostModalWindow(NControl* window);
    // The open modal window that blocks input to the window, or null: from its top-level window along the
    // owner links to the first window shown modally (or the last owner), then FindInnermostModalWindow.
    static NControl* GetBlockingModalWindow(NControl* window);
    // Walks from the control's top-level window through the windows it was shown for (the owner link,
    // followed while the window was shown for its owner, modally or not): false as soon as one of them
    // is blocked by an open modal window that is not itself on that walk, true otherwise (exclusive
    // lock). A window shown for nobody is looked at alone.
    static bool IsOwnerChainUnblocked(NControl* control);
    // Whether the control's top-level window may be moved by dragging: movable and not embedded in a
    // host's window. Shared lock. Also known as NControl::IsMovable.
    static bool CanBeMovedByDrag(NControl* window);
    // The owner argument of ShowModal and Show that keeps the window's current owner.
    static NControl* const KeepOwner;
    // The caption panel's double-click handler: the clicked control's parent collapses or expands when it
    // is collapsable, else a maximizable top-level window (caption flag bit 1) is maximized or restored.
    static void OnCaptionDoubleClick(NEventTarget* target, NOnClickParams* params);
    // Makes the control a top-level window, once, from its constructor before it makes any child: its own
    // lock; the style of owner's top window when that has one of its own; itself as its top window; movable
    // and resizable both ways, no tab stop, not running modally; control types "empty", "nobackground" and
    // "control" become "window", caption type "none" becomes "large"; the position as given, the size scaled
    // by the style (at least 1 x 1); the title as its caption; its native window (listed by the GUI root);
    // owner's top window as its owner; and itself as the first of its default controls, so that window
    // events nobody used reach it.
    // Also known as NControl::InitializeWindow.
    static void InitializeWindow(NControl* window, NControl* owner, const NString& title, bool appWindow, int32_t x,
                                 int32_t y, int32_t width, int32_t height, int32_t flag);
};

// Holds a top-level window's painting back for a scope: its shown flag is cleared, so that nothing of the window
// is invalidated or refreshed meanwhile, and put back as it was when the scope ends, also when an exception
// leaves it. Steps that lay a window out and would each paint (showing it, switching pages, rebuilding a
// panel) run under it. A null window holds nothing.
class RestoreWindowShownFlag {
public:
    explicit RestoreWindowShownFlag(NControl* window) noexcept
        : window_(window), shown_(window != nullptr && window->GetFlag(NControlFlag::WindowShown)) {
        if (window_ != nullptr) window_->SetFlag(NControlFlag::WindowShown, false);
    }
    ~RestoreWindowShownFlag() {
        if (window_ != nullptr) window_->SetFlag(NControlFlag::WindowShown, shown_);
    }
    RestoreWindowShownFlag(const RestoreWindowShownFlag&) = delete;
    RestoreWindowShownFlag& operator=(const RestoreWindowShownFlag&) = delete;

private:
    NControl* window_;
    bool shown_;
};

// A panel: framed (control type panel) or not (control type empty); not a tab stop, passive, of the style's
// default size with no minimal size of its own.
class NPanel : public NControl {
public:
    NPanel(NControl* parent, const NString& id, bool framed = true);
};

// A panel without a frame that lays out its sub-controls.
class NContainer : public NPanel {
public:
    NContainer(NControl* parent, const NString& id);
};

// An empty control that only takes room in a layout.
class NSpacer : public NControl {
public:
    NSpacer(NControl* parent, const NString& id);
    // A gap of a fixed least client size that neither stretches nor shrinks below it: layout ratios 0 and 0,
    // sized from the minimal client size rather than by the style's default size.
    NSpacer(NControl* parent, const NString& id, int32_t minimalWidth, int32_t minimalHeight);
};
