#include "shapes/NADSR.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/threads/NLock.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

NADSR::NADSR() {
    attackEnvelope.AddRampPoints(0.0, 0.5);
    attackEnvelope.points.Insert(1, NEnvelopePoint(0.5, 1.0));
    releaseEnvelope.AddRampPoints(1.0, 0.0);
}

namespace {

NEnvelopePoint StagePoint(double x, double y, double c, double smoothX1, double smoothX2) {
    NEnvelopePoint p(x, y);
    p.Flags = 0;
    p.Type = EnvelopeMode2;
    p.c = c;
    p.SmoothX1 = smoothX1;
    p.SmoothX2 = smoothX2;
    return p;
}

void CopyEnvelope(NEnvelope& target, const NEnvelope& source) {
    target.points.Assign(source.points);
    target.MinX = source.MinX;
    target.MaxX = source.MaxX;
    target.MinY = source.MinY;
    target.MaxY = source.MaxY;
    target.DrawingMode = source.DrawingMode;
    target.SnapToGridX = source.SnapToGridX;
    target.SnapToGridY = source.SnapToGridY;
}

}  // namespace

void NADSR::RebuildEnvelope() {
    NSynchronizerHolder holder = NSynchronizerHolder::AcquireIfAny(lock, -1);
    const double T = timeScale;
    double* D = stagePositions;
    if (!customShape) {
        D[0] = T * delay;
        D[1] = D[0] + T * attack;
        D[2] = D[1] + T * hold;
        D[3] = D[2] + T * decay;
        D[4] = D[3] + T * 0.05;
        D[5] = D[4] + T * release;
        NEnvelopePointList& pts = envelope.points;
        pts.Clear();
        pts.Add(StagePoint(0.0, 0.0, -attackShape, 0.0, 0.0));
        if (D[0] > 0) pts.Add(StagePoint(D[0], 0.0, -attackShape, smoothing, smoothing));
        pts.Add(StagePoint(D[1], 1.0, decayShape, smoothing, smoothing));
        if (D[2] - 1e-20 > D[1]) pts.Add(StagePoint(D[2], 1.0, decayShape, smoothing, smoothing));
        if (std::fabs(sustain - 1.0) >= 1e-50) pts.Add(StagePoint(D[3], sustain, 0.0, smoothing, 0.0));
        pts.Add(StagePoint(D[4], sustain, releaseShape, 0.0, 0.0));
        pts.Add(StagePoint(D[5], 0.0, 0.0, 0.0, 0.0));
        envelope.MinX = 0.0;
        envelope.MaxX = D[5];
        computer.BuildSegments(envelope);
        return;
    }

    D[0] = 0.0;
    D[1] = D[2] = D[3] = T * attack;
    D[4] = D[3] + T * 0.05;
    D[5] = D[4] + T * release;
    const double attackLength = T * attack;
    CopyEnvelope(envelope, attackEnvelope);
    envelope.MinX *= attackLength;
    envelope.MaxX *= attackLength;
    for (int32_t i = 0; i < envelope.points.Count(); ++i) envelope.points[i].x *= attackLength;
    envelope.MinX = 0.0;
    envelope.MaxX = D[5];

    NEnvelope tail;
    CopyEnvelope(tail, releaseEnvelope);
    const double releaseLength = T * release;
    tail.MinX *= releaseLength;
    tail.MaxX *= releaseLength;
    for (int32_t i = 0; i < tail.points.Count(); ++i) tail.points[i].x = tail.points[i].x * releaseLength + D[4];
    if (tail.points.Count() > 0 && envelope.points.Count() > 0 && std::fabs(tail.points[0].y) >= 1e-50) {
        const double k = envelope.points[envelope.points.Count() - 1].y / tail.points[0].y;
        tail.MinY *= k;
        tail.MaxY *= k;
        for (int32_t i = 0; i < tail.points.Count(); ++i) tail.points[i].y *= k;
    }
    tail.points.StretchLevels(tail.MinY, tail.MaxY);
    envelope.points.AppendCopies(tail.points);
    NEnvelopeGraphBase::NormalizePoints(envelope);
    computer.BuildSegments(envelope);
}

void NADSR::CopySettingsFrom(const NADSR& other) noexcept {
    delay = other.delay;
    attack = other.attack;
    hold = other.hold;
    decay = other.decay;
    release = other.release;
    sustain = other.sustain;
    smoothing = other.smoothing;
    attackShape = other.attackShape;
    decayShape = other.decayShape;
    releaseShape = other.releaseShape;
    timeScale = other.timeScale;
}

void NADSR::Store(const NStorage& storage) {
    NXMLItem& item = *storage.item;
    // Read as a C decimal number, except that "inf" and "nan" read as 0 like any text that does not parse:
    // an infinite time would put the stages beyond the computer's range, a NaN shape would put NaN in the output.
    auto number = [&](const char* name, double& field) {
        if (storage.saving)
            item.SetAttribute(name, NString::FormatDouble(field, 12));
        else if (item.HasAttribute(name))
            field = ReadFiniteDouble(item.GetAttribute());
    };
    number("Attack", attack);
    number("Release", release);
    if (storage.saving) {
        if (customShape)
            item.SetAttribute("CustomShape", "1");
        else
            item.RemoveAttribute("CustomShape");
    } else {
        customShape = item.HasAttribute("CustomShape") && NStorageValues::ReadInteger(item.GetAttribute()) != 0;
    }
    if (customShape) {
        NXMLItem* attackItem = item.GetOrAddSubItem("EnvelopeAttack");
        NXMLItem* releaseItem = item.GetOrAddSubItem("EnvelopeRelease");
        // Saving into an item that already holds points must not append a second set.
        if (storage.saving) {
            attackItem->DeleteSubItems();
            releaseItem->DeleteSubItems();
        }
        NEnvelopeGraphBase::LoadFromXML(attackEnvelope, storage.On(attackItem));
        NEnvelopeGraphBase::LoadFromXML(releaseEnvelope, storage.On(releaseItem));
    } else {
        number("Delay", delay);
        number("Hold", hold);
        number("Decay", decay);
        number("AttackShape", attackShape);
        number("DecayShape", decayShape);
        number("ReleaseShape", releaseShape);
        number("Sustain", sustain);
        number("Smoothing", smoothing);
    }
    if (!storage.saving) {
        // A stored time below zero would run the stages backwards (points out of order).
        for (double* time : {&delay, &attack, &hold, &decay, &release}) *time = std::max(0.0, *time);
        // Shapes and sustain beyond their ranges give levels beyond full scale (a shape of 3 bends the attack to
        // 1.8); a smoothing above 1 makes joins that overlap their neighbours', so segment ends fall out of order.
        for (double* shape : {&attackShape, &decayShape, &releaseShape}) *shape = std::clamp(*shape, -1.0, 1.0);
        sustain = std::clamp(sustain, 0.0, 1.0);
        smoothing = std::clamp(smoothing, 0.0, 1.0);
        RebuildEnvelope();
    }
}

void NADSR::TakeLoaded(NADSR& other) {
    NSynchronizerHolder holder = NSynchronizerHolder::AcquireIfAny(lock, -1);
    for (double NADSR::*field :
         {&NADSR::delay, &NADSR::attack, &NADSR::hold, &NADSR::decay, &NADSR::release, &NADSR::sustain,
          &NADSR::smoothing, &NADSR::attackShape, &NADSR::decayShape, &NADSR::releaseShape})
        std::swap(this->*field, other.*field);
    std::swap(stagePositions, other.stagePositions);
    std::swap(envelope, other.envelope);
    std::swap(computer, other.computer);
    std::swap(customShape, other.customShape);
    std::swap(attackEnvelope, other.attackEnvelope);
    std::swap(releaseEnvelope, other.releaseEnvelope);
    // The time scale changed since other was built (a new sample rate): built again, for the one in force.
    if (other.timeScale != timeScale) RebuildEnvelope();
}

double NADSR::LevelAt(double position) noexcept {
    // The computer takes positions below 1.7e308; an ended envelope sits far beyond its last point.
    if (!(position < 1e300)) position = 1e300;
    computer.SeekBackTo(position);
    return computer.ComputeAt(position);
}

double NADSR::Advance(double& position, double& holdCount, double step) noexcept {
    const double level = LevelAt(position);
    const double* D = stagePositions;
    if (position >= D[3] && position < D[4]) {
        if (holdCount < 1.0)
            position = D[4];
        else
            holdCount -= 1.0;
    } else {
        position += step;
    }
    return level;
}

void NADSR::Retrigger(double& position, double& holdCount, double restart) noexcept {
    const double* D = stagePositions;
    holdCount = 1e50;
    if (position < D[2]) return;
    if (position >= D[5] || std::isnan(position)) {
        position = restart;
        return;
    }
    const double level = LevelAt(position);
    if (!customShape && std::fabs(attackShape) < 1e-50) {
        position = D[0] + (D[1] - D[0]) * level;
        return;
    }
    // The attack rises, so halving the interval finds where it passes the level.
    double lo = D[0], hi = D[1];
    for (int32_t i = 0; i < 20; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (LevelAt(mid) < level)
            lo = mid;
        else
            hi = mid;
    }
    position = 0.5 * (lo + hi);
}

void NADSR::Release(double& position, double& holdCount) noexcept {
    holdCount = 0.0;
    if (position >= stagePositions[3] && position < stagePositions[4]) position = stagePositions[4];
}
