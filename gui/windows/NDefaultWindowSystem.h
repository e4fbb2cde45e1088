#pragma once
// The window system a GUI root makes when it is given none: the system's own on the desktop, the
// off-screen one where there is no desktop window system.

class NWindowSystem;

// A new window system, owned by the caller.
NWindowSystem* NCreateDefaultWindowSystem();
