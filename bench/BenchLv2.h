#pragma once
// The audio benchmarks' LV2 host for packaged peers (Calf's and LSP's plug-ins), through lilv: one
// instance with every port connected. Controls sit on floats of their own at their defaults (or the
// values set by symbol); the first two audio inputs and outputs are the rendered stereo, connected
// block by block; every further audio output has a block buffer of its own; atom inputs hold an empty
// sequence and atom outputs offer room for one, renewed on every run. URIs map to numbers from 1 up
// (some plug-ins require the map). Include only where lilv is installed (QD_HAVE_LILV).

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class BenchLv2Plugin {
public:
    BenchLv2Plugin(const char* uri, double sampleRate, int32_t maxBlock) {
        world_ = lilv_world_new();
        lilv_world_load_all(world_);
        LilvNode* node = lilv_new_uri(world_, uri);
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
        lilv_node_free(node);
        if (plugin_ == nullptr) return;
        map_ = {&ids_, &MapUri};
        mapFeature_ = {LV2_URID__map, &map_};
        const LV2_Feature* features[] = {&mapFeature_, nullptr};
        instance_ = lilv_plugin_instantiate(plugin_, sampleRate, features);
        if (instance_ == nullptr) return;
        LilvNode* audio = lilv_new_uri(world_, LV2_CORE__AudioPort);
        LilvNode* control = lilv_new_uri(world_, LV2_CORE__ControlPort);
        LilvNode* input = lilv_new_uri(world_, LV2_CORE__InputPort);
        const uint32_t ports = lilv_plugin_get_num_ports(plugin_);
        std::vector<float> defaults(ports, 0.0f);
        lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults.data());
        controls_.assign(ports, 0.0f);
        atoms_.assign(static_cast<size_t>(ports) * AtomWords, 0);
        for (uint32_t p = 0; p < ports; ++p) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, p);
            const bool isInput = lilv_port_is_a(plugin_, port, input);
            if (lilv_port_is_a(plugin_, port, audio)) {
                std::vector<uint32_t>& list = isInput ? audioInputs_ : audioOutputs_;
                list.push_back(p);
                if (!isInput && list.size() > 2) {
                    extra_.emplace_back(static_cast<size_t>(maxBlock), 0.0f);
                    lilv_instance_connect_port(instance_, p, extra_.back().data());
                }
            } else if (lilv_port_is_a(plugin_, port, control)) {
                controls_[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
                lilv_instance_connect_port(instance_, p, &controls_[p]);
            } else {
                auto* atom = reinterpret_cast<LV2_Atom*>(&atoms_[static_cast<size_t>(p) * AtomWords]);
                if (isInput) {
                    atom->size = sizeof(LV2_Atom_Sequence_Body);
                    atom->type = MapUri(&ids_, LV2_ATOM__Sequence);
                } else {
                    atom->type = MapUri(&ids_, LV2_ATOM__Chunk);
                    atomOutputs_.push_back(atom);
                }
                lilv_instance_connect_port(instance_, p, atom);
            }
        }
        lilv_node_free(input);
        lilv_node_free(control);
        lilv_node_free(audio);
    }
    ~BenchLv2Plugin() {
        if (instance_ != nullptr) {
            if (active_) lilv_instance_deactivate(instance_);
            lilv_instance_free(instance_);
        }
        lilv_world_free(world_);
    }
    BenchLv2Plugin(const BenchLv2Plugin&) = delete;
    BenchLv2Plugin& operator=(const BenchLv2Plugin&) = delete;

    // Instantiated, with two audio inputs and at least two outputs.
    bool Ready() const noexcept {
        return instance_ != nullptr && audioInputs_.size() == 2 && audioOutputs_.size() >= 2;
    }
    // The control port named symbol takes value (nothing for an unknown symbol).
    void Set(const char* symbol, float value) {
        LilvNode* node = lilv_new_string(world_, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, node);
        lilv_node_free(node);
        if (port != nullptr) controls_[lilv_port_get_index(plugin_, port)] = value;
    }
    void Activate() {
        lilv_instance_activate(instance_);
        active_ = true;
    }
    // The stereo input and output of the next run (each of at most maxBlock frames).
    void Connect(float* const* inputs, float* const* outputs) {
        for (int32_t c = 0; c < 2; ++c) {
            lilv_instance_connect_port(instance_, audioInputs_[c], inputs[c]);
            lilv_instance_connect_port(instance_, audioOutputs_[c], outputs[c]);
        }
    }
    void Run(uint32_t frames) {
        for (LV2_Atom* atom : atomOutputs_) atom->size = AtomWords * 8 - sizeof(LV2_Atom);
        lilv_instance_run(instance_, frames);
    }

private:
    static constexpr size_t AtomWords = 1024;  // room of an atom port, in 8-byte words

    static LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto& ids = *static_cast<std::map<std::string, LV2_URID>*>(handle);
        const auto it = ids.find(uri);
        if (it != ids.end()) return it->second;
        const LV2_URID id = static_cast<LV2_URID>(ids.size() + 1);
        ids.emplace(uri, id);
        return id;
    }

    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    LilvInstance* instance_ = nullptr;
    bool active_ = false;
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map map_{};
    LV2_Feature mapFeature_{};
    std::vector<float> controls_;
    std::vector<uint32_t> audioInputs_, audioOutputs_;
    std::vector<uint64_t> atoms_;
    std::vector<LV2_Atom*> atomOutputs_;
    std::vector<std::vector<float>> extra_;
};
