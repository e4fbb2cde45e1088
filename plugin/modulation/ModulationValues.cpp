#include "plugin/modulation/ModulationValues.h"

#include <cmath>

#include "core/time/NDateTime.h"
#include "values/units/NValueTexts.h"

void SetFloatDescription(NParameterInfo& record, const char* name, double minimum, double maximum, double defaultValue,
                         NParameterFormatter formatter, const char* format, int32_t curve) {
    record.SetNumber(NString(name), NString(), NString(), minimum, maximum, defaultValue, NString(format), formatter);
    record.v.f.curve = curve;
}

void SetIntegerDescription(NParameterInfo& record, const char* name, int32_t minimum, int32_t maximum,
                           int32_t defaultValue, const char* format) {
    record.type = NParameterInfo::TypeInteger;
    record.name = NString(name);
    record.id = NString();
    record.help = NString();
    record.v.i.minimum = minimum;
    record.v.i.maximum = maximum;
    record.v.i.defaultValue = defaultValue;
    record.v.i.value = defaultValue;
    record.v.i.rampValue = defaultValue;
    record.format = NString(format);
    record.formatter = nullptr;
}

void SetSwitchDescription(NParameterInfo& record, const char* name, bool defaultValue) {
    record.type = NParameterInfo::TypeSwitch;
    record.name = NString(name);
    record.id = NString();
    record.help = NString();
    record.v.s.defaultValue = defaultValue ? 1 : 0;
    record.v.s.value = record.v.s.defaultValue;
    record.format = NString();
    record.formatter = nullptr;
}

void StoreDescriptionValue(const NStorage& storage, const char* key, NParameterInfo& record, double defaultValue) {
    StoreBoundedDouble(storage, key, record.v.f.value, defaultValue, record.v.f.minimum, record.v.f.maximum);
}

void StoreBoundedDouble(const NStorage& storage, const char* key, double& value, double defaultValue, double minimum,
                        double maximum) {
    NStorageValues::StoreDouble(storage, NString(key), value, defaultValue, 12, true);
    if (storage.saving) return;
    if (!std::isfinite(value)) value = defaultValue;
    value = std::fmin(std::fmax(value, minimum), maximum);
}

void StoreKeptDouble(const NStorage& storage, const NString& name, double& value, double minimum, double maximum) {
    if (!storage.saving && !storage.item->HasAttribute(name)) return;
    double v = value;
    NStorageValues::StoreDouble(storage, name, v, value, 12, false);
    if (!storage.saving && std::isfinite(v)) value = std::fmin(std::fmax(v, minimum), maximum);
}

void StoreSwitchValue(const NStorage& storage, const char* key, NParameterInfo& record, bool defaultValue) {
    bool on = SwitchOn(record);
    NStorageValues::StoreBool(storage, NString(key), on, defaultValue, true);
    if (!storage.saving) SetSwitch(record, on);
}

void StoreIntegerValue(const NStorage& storage, const char* key, NParameterInfo& record, int32_t defaultValue) {
    StoreBoundedInteger(storage, key, record.v.i.value, defaultValue, record.v.i.minimum, record.v.i.maximum);
}

void StoreBoundedInteger(const NStorage& storage, const char* key, int32_t& value, int32_t defaultValue,
                         int32_t minimum, int32_t maximum, bool omitDefault) {
    NStorageValues::StoreInteger(storage, NString(key), value, defaultValue, omitDefault);
    if (storage.saving) return;
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
}
