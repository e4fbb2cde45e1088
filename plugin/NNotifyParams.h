#pragma once
// The record of plain change notifications, NOnNotifyParams, lives with the events in core, where the GUI
// finds it too; the plug-in's includes of this header keep working.

#include "core/threads/NEvent.h"
