#pragma once
// The two process-wide re-entrant locks of the modulation layer: the
// modulator lock guards the modulators' target lists, the multiparameter lock
// the multiparameters and their target lists. A path that also needs the
// plug-in's processing lock takes that one first. Both are observed locks
// (plugin/NObservedLock.h).

class NSynchronizer;

NSynchronizer* GetModulatorLock() noexcept;
NSynchronizer* GetMultiParameterLock() noexcept;
