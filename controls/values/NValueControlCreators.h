#pragma once
// The control definition names of the value controls: "tracker" (NTracker), "rotator" (NRotator), "knob"
// (NKnob) and "switcher" (NSwitcher), each built without a value and then reading its element (whose "value"
// and "maxvalue" sub-elements give it its values). The value button has no element. "progressbar" builds an
// NProgressBar (range 0 to 100 at 0) that reads its own numbers.

// Registers the names with the control definition loader; a second call replaces them with the same.
void RegisterValueControlCreators();
