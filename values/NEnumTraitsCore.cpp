#include "values/NEnumTraitsCore.h"

namespace {
const NEnumNameTable PriorityTable(NThread::PriorityNames, NThread::PriorityCount);
}

NString NEnumTraits<NThread::Priority>::GetName(int32_t value) { return PriorityTable.GetName(value); }

int32_t NEnumTraits<NThread::Priority>::Parse(const NString& text) { return PriorityTable.Parse(text); }
