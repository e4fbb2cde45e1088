#pragma once
// The two process-wide re-entrant locks of the modulation layer: the
// modulator lock guards the modulators' target lists, the multiparameter lock
// the multiparameters and their target lists. A path that also needs the
// plug-in's processing lock takes that one first.

class NSynchronizer;

NSynchronizer* GetModulatorLock() noexcept;
NSynchronizer* GetMultiParameterLock() noexcept;

// Told on the taking thread right after every take (taken true) and right before every release (false) of
// either lock, so that a test can see what a thread does while it holds one; null (the default) tells no one.
using NModulationLockObserver = void (*)(NSynchronizer* lock, bool taken);
void SetModulationLockObserver(NModulationLockObserver observer) noexcept;
