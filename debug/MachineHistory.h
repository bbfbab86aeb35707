// The execution history behind Step back: every step and every user edit since the last Restart can
// be undone exactly, as far back as a memory budget allows.
//
// The history keeps a checkpoint every few thousand steps and replays the machine forward from the
// nearest one, which gives exact states because stepping is deterministic. A checkpoint holds the
// registers and internal RAM, the cycle count and the old bytes of the memory runs that changed
// before the next checkpoint; one shadow copy of memory as of the newest checkpoint is the base
// those runs are taken against. An edit is a checkpoint reached without a step.
#pragma once

#include "uSC61860.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// Executes the instruction at PC and returns its cycles. The context is whatever the function needs
// to step the same way again later (a rule set, or a pointer to something that outlives the history).
using TStepFn = std::uint32_t (*)(TSC61860& s, std::uintptr_t context);

struct TStepper {
    TStepFn Run = nullptr;
    std::uintptr_t Context = 0;
    bool operator==(const TStepper&) const = default;
};

class TMachineHistory {
public:
    static constexpr std::size_t DefaultBudget = std::size_t{256} << 20;
    static constexpr std::uint32_t DefaultInterval = 4096;

    // budget: bytes the history may hold before it drops its oldest steps (the newest checkpoint and
    // the steps after it always stay); interval: steps between checkpoints, which bounds the replay of
    // one step back. One checkpoint holds at most the 64 KB of memory besides its registers, so the
    // default budget reaches over ten million steps back whatever the program writes.
    explicit TMachineHistory(std::size_t budget = DefaultBudget, std::uint32_t interval = DefaultInterval);

    // Forgets everything: s becomes the oldest reachable state, and stepper (which must have a
    // function) replays the steps that follow. Nothing is recorded before the first Restart.
    void Restart(const TSC61860& s, std::uint64_t cycles, TStepper stepper);

    // One instruction ran, through the current stepper, from the state recorded last.
    void Stepped(const TSC61860& after, std::uint64_t cycles) { Stepped(after, 1, cycles); }
    // steps instructions ran, no more than StepsBeforeCheckpoint(); after is the state after the last.
    void Stepped(const TSC61860& after, std::uint64_t steps, std::uint64_t cycles) {
        Position += steps;
        if (Position == NextCheckpoint) AddCheckpoint(after, cycles);
    }
    // How many steps a caller may run before it must report them, so that a run can count its steps
    // itself and report them in one go.
    std::uint64_t StepsBeforeCheckpoint() const {
        const std::uint64_t n = NextCheckpoint - Position;
        return n != 0 ? n : UINT64_MAX;
    }

    // The user changed the state: one undoable change.
    void Edited(const TSC61860& after, std::uint64_t cycles);

    // Later steps run through another stepper (a rule change); not an undoable change.
    void SwitchStepper(const TSC61860& now, std::uint64_t cycles, TStepper stepper);

    // s is the current state (the one recorded last); it becomes the state before the last step or
    // edit. False, with s and cycles left alone, when nothing is left to undo.
    bool StepBack(TSC61860& s, std::uint64_t& cycles) { return StepBack(s, cycles, 1) == 1; }
    // Undoes up to count steps and edits; returns how many it undid.
    std::uint64_t StepBack(TSC61860& s, std::uint64_t& cycles, std::uint64_t count);

    // Steps and edits that can be undone.
    std::uint64_t Depth() const { return Checkpoints.empty() ? 0 : Position - Checkpoints.front().Position; }
    // Bytes held, checkpoints and the shadow copy of memory included.
    std::size_t MemoryUsed() const;

private:
    struct TCheckpoint {
        std::uint64_t Position;
        std::uint64_t Cycles;
        TStepper Stepper;                 // replays the steps that follow this checkpoint
        std::vector<std::uint8_t> Saved;  // the registers, then the runs that restore this checkpoint's
                                          // memory from the next one's
    };

    // A checkpoint at Position holding s; the oldest ones go when the budget is exceeded.
    void AddCheckpoint(const TSC61860& s, std::uint64_t cycles);
    static std::size_t Cost(const TCheckpoint& c) { return sizeof(TCheckpoint) + c.Saved.capacity(); }

    std::size_t Budget;
    std::uint32_t Interval;
    TStepper Current;
    std::uint64_t Position = 0;  // of the state recorded last, counted from Restart
    std::uint64_t NextCheckpoint = 0;
    std::deque<TCheckpoint> Checkpoints;
    std::size_t CheckpointBytes = 0;
    std::unique_ptr<std::array<std::uint8_t, 65536>> Shadow;  // memory as of the newest checkpoint
    std::vector<std::uint8_t> Scratch;
};
