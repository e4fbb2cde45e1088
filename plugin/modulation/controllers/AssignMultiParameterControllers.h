#pragma once
// After an active preset was loaded, the named multiparameters get MIDI controllers of their own: the first
// controller slot drives "MultiParameter 1", and the next slots, one per named multiparameter in order, drive
// that multiparameter with controller 21, 22, ... Slots the user switched on are never touched (their number
// is still used up); the slots' switches and channels are not changed.

class NControllerSlots;
class NMultiParameter;

// four: the adapter's four multiparameters. GUI thread; the slots' fields are single words the audio thread
// reads without a lock.
void AssignMultiParameterControllers(NControllerSlots& slots, const NMultiParameter* four);
