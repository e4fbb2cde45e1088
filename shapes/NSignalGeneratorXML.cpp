// The XML form of NSignalGenerator.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/NException.h"
#include "shapes/NSignalGenerator.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr int32_t CustomSampleBytes = NSignalGenerator::TableSize * 4;

double ReadAttribute(NXMLItem& item, const char* name, double missing) {
    return item.HasAttribute(name) ? ReadFiniteDouble(item.GetAttribute()) : missing;
}

bool ReadSwitch(NXMLItem& item, const char* name) {
    return item.HasAttribute(name) && NStorageValues::ReadInteger(item.GetAttribute()) != 0;
}

void StoreSwitch(NXMLItem& item, const char* name, bool on) {
    if (on)
        item.SetAttribute(name, "1");
    else
        item.RemoveAttribute(name);
}

void StoreEnvelope(NXMLItem& parent, const char* name, NEnvelope& envelope, bool saving) {
    NXMLItem* sub = parent.GetOrAddSubItem(name);
    // An existing item is reused: emptied first, or it would hold the old points beside the new ones.
    if (saving) sub->DeleteSubItems();
    NEnvelopeGraphBase::LoadFromXML(envelope, NStorage{saving, sub});
}

NString Numbered(const char* prefix, int32_t n) { return NString(prefix) + NString::FormatInteger(n, 10); }

}  // namespace

void NSignalGenerator::SaveToXML(NXMLItem& item, const AutomatedSettings& automated) {
    const NStorage storage{true, &item};
    item.SetAttribute("Mode", GetModeName(Mode));
    if (Mode != 1) {
        item.SetAttribute("value", NString::FormatDouble(automated.value, 12));
        item.SetAttribute("Smoothness", NString::FormatDouble(automated.Smoothness, 12));
        item.SetAttribute("EnvelopeDepth", NString::FormatDouble(automated.EnvelopeDepth, 12));
        StoreEnvelope(item, "Envelope", Envelope, true);
        NXMLItem* step = item.GetOrAddSubItem("Step");
        step->DeleteSubItems();
        const int32_t count = std::clamp(StepItemCount, 1, MaxSteps);
        step->SetIntegerAttribute("StepItemCount", count);
        step->SetAttribute("StepDepth", NString::FormatDouble(automated.StepDepth, 12));
        if (StepBaseLowest)
            step->RemoveAttribute("StepBaseLowest");
        else
            step->SetAttribute("StepBaseLowest", "0");
        const NStorage stepStorage = storage.On(step);
        stepStorage.StoreFloatValues(StepItems, count, "Item", 0);
        stepStorage.StoreByteArray(reinterpret_cast<int8_t*>(Types), count, "Types", 0, 0);
        if (HasCustomSample) {
            NXMLItem* custom = item.GetOrAddSubItem("CustomSample");
            custom->SetAttribute("Depth", NString::FormatDouble(Depth, 12));
            uint8_t bytes[CustomSampleBytes];
            for (int32_t i = 0; i < TableSize; ++i) {
                uint32_t bits;
                std::memcpy(&bits, &CustomSample[i], 4);
                for (int32_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
            }
            NXMLItem::WriteBinaryBlock(*custom, bytes, CustomSampleBytes, true);
        }
        NXMLItem* ops = item.GetOrAddSubItem("Operations");
        StoreNonZeroDouble(*ops, "Phase", Operations.Phase, 12);
        StoreNonZeroDouble(*ops, "Skew", Operations.Skew, 12);
        StoreNonZeroDouble(*ops, "FullSkew", Operations.FullSkew, 12);
        StoreNonZeroDouble(*ops, "Halve", Operations.Halve, 12);
        for (int32_t h = 2; h <= 8; ++h) {
            StoreNonZeroDouble(*ops, Numbered("Harmonic", h), Operations.Harmonic[h - 2], 12);
            StoreNonZeroDouble(*ops, Numbered("HarmonicPhase", h), Operations.HarmonicPhase[h - 2], 12);
        }
        StoreSwitch(*ops, "TransformEnable", Operations.TransformEnable);
        StoreSwitch(*ops, "AmplitudeTransformEnable", Operations.AmplitudeTransformEnable);
        StoreEnvelope(*ops, "Transform", Operations.Transform, true);
        StoreEnvelope(*ops, "AmplitudeTransform", Operations.AmplitudeTransform, true);
    } else {
        NXMLItem* harmonics = item.GetOrAddSubItem("Harmonics");
        const int32_t count = std::clamp(HarmonicsCount, 0, MaxHarmonics);
        harmonics->SetIntegerAttribute("Count", count);
        const NStorage h = storage.On(harmonics);
        h.StoreFloatValues(HarmonicsX, count, "X", 0);
        h.StoreFloatValues(HarmonicsY, count, "Y", 0);
    }
    item.SetIntegerAttribute("CurrentPresetIndex", CurrentPresetIndex);
}

void NSignalGenerator::LoadFromXML(NXMLItem& item) {
    const int32_t mode = item.HasAttribute("Mode") ? ParseModeName(item.GetAttribute()) : 0;
    // The one key that can refuse the item is read first, into a scratch wave, so that a refused item changes
    // nothing: read after the other keys, it would leave a generator whose settings are half the new ones and
    // whose table, never computed, matches neither (what is saved would differ from what sounds).
    NXMLItem* custom = mode == 1 ? nullptr : item.FindSubItem("CustomSample");
    float wave[TableSize];
    if (custom != nullptr) {
        uint8_t bytes[CustomSampleBytes];
        try {
            NXMLItem::ReadBinaryBlock(*custom, bytes, CustomSampleBytes, true);
        } catch (const NException&) {
            // Bad digits, bad zlib data or a short text: one report for all.
            throw NException(NString(), "Value doesn't have correct format.");
        }
        for (int32_t i = 0; i < TableSize; ++i) {
            const uint32_t bits = bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) |
                                  (static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
            float v;
            std::memcpy(&v, &bits, 4);
            wave[i] = std::isfinite(v) ? v : 0.0f;  // the audio thread must never meet NaN or infinity
        }
    }
    const NStorage storage{false, &item};
    Mode = mode;
    if (mode != 1) {
        if (item.HasAttribute("Smoothness")) Smoothness = std::clamp(ReadFiniteDouble(item.GetAttribute()), 0.0, 1.0);
        // The position is stored as a computation would store it back (clamped), but no table is computed
        // here: one built now would be published to the audio thread with the new shape and the old envelope,
        // steps and operations, a table of no saved setting, until the computation at the end.
        if (item.HasAttribute("value")) value = std::clamp(ReadFiniteDouble(item.GetAttribute()), 0.0, 15.0);
        EnvelopeDepth = ReadAttribute(item, "EnvelopeDepth", 0.0);
        if (NXMLItem* env = item.FindSubItem("Envelope")) NEnvelopeGraphBase::LoadFromXML(Envelope, storage.On(env));
        if (NXMLItem* step = item.FindSubItem("Step")) {
            if (step->HasAttribute("StepItemCount"))
                StepItemCount = std::clamp(NStorageValues::ReadInteger(step->GetAttribute()), 1, MaxSteps);
            StepDepth = ReadAttribute(*step, "StepDepth", StepDepth);
            if (step->HasAttribute("StepBaseLowest"))
                StepBaseLowest = NStorageValues::ReadInteger(step->GetAttribute()) != 0;
            else
                StepBaseLowest = true;
            const NStorage stepStorage = storage.On(step);
            stepStorage.StoreFloatValues(StepItems, StepItemCount, "Item", 0);
            // The stored bytes are unsigned: a byte above 127 is a shape index past the bank, not a flat step.
            stepStorage.StoreByteArray(reinterpret_cast<int8_t*>(Types), StepItemCount, "Types", 0, 0);
            for (int32_t i = 0; i < StepItemCount; ++i)
                Types[i] = static_cast<uint8_t>(std::clamp<int32_t>(Types[i], 0, StepShapeCount - 1));
        }
        if (custom != nullptr) {
            HasCustomSample = true;
            Depth = ReadAttribute(*custom, "Depth", Depth);
            std::memcpy(CustomSample, wave, sizeof wave);
        } else {
            HasCustomSample = false;
            Depth = 0.0;
        }
        NXMLItem* ops = item.GetOrAddSubItem("Operations");
        Operations.Phase = ReadAttribute(*ops, "Phase", 0.0);
        Operations.Skew = ReadAttribute(*ops, "Skew", 0.0);
        Operations.FullSkew = ReadAttribute(*ops, "FullSkew", 0.0);
        Operations.Halve = ReadAttribute(*ops, "Halve", 0.0);
        for (int32_t h = 2; h <= 8; ++h) {
            const NString a = Numbered("Harmonic", h), p = Numbered("HarmonicPhase", h);
            Operations.Harmonic[h - 2] = ops->HasAttribute(a) ? ReadFiniteDouble(ops->GetAttribute()) : 0.0;
            Operations.HarmonicPhase[h - 2] = ops->HasAttribute(p) ? ReadFiniteDouble(ops->GetAttribute()) : 0.0;
        }
        Operations.TransformEnable = ReadSwitch(*ops, "TransformEnable");
        Operations.AmplitudeTransformEnable = ReadSwitch(*ops, "AmplitudeTransformEnable");
        // Missing from older settings: the transformations stay as they are (reading an absent item would
        // empty them, and switched on later they would give a flat wave).
        if (NXMLItem* transform = ops->FindSubItem("Transform"))
            NEnvelopeGraphBase::LoadFromXML(Operations.Transform, storage.On(transform));
        if (NXMLItem* amplitude = ops->FindSubItem("AmplitudeTransform"))
            NEnvelopeGraphBase::LoadFromXML(Operations.AmplitudeTransform, storage.On(amplitude));
    } else {
        NXMLItem* harmonics = item.GetOrAddSubItem("Harmonics");
        if (harmonics->HasAttribute("Count"))
            HarmonicsCount = std::clamp(NStorageValues::ReadInteger(harmonics->GetAttribute()), 0, MaxHarmonics);
        const NStorage h = storage.On(harmonics);
        h.StoreFloatValues(HarmonicsX, HarmonicsCount, "X", 0);
        h.StoreFloatValues(HarmonicsY, HarmonicsCount, "Y", 0);
    }
    if (item.HasAttribute("CurrentPresetIndex")) CurrentPresetIndex = NStorageValues::ReadInteger(item.GetAttribute());
    ComputeWaveTable();
}
