#include "uRunControl.h"

std::string_view StopReasonText(TStopReason reason)
{
    switch (reason) {
    case TStopReason::None: return "Running";
    case TStopReason::Breakpoint: return "Breakpoint";
    case TStopReason::Returned: return "Returned";
    case TStopReason::Reached: return "Stepped";
    case TStopReason::Budget: return "Instruction budget used up";
    case TStopReason::Stopped: return "Stopped";
    }
    return "Running";
}

TRun::TRun(const TSC61860& s, const TRunPlan& plan) : FBudget(plan.Budget), FStartR(s.R)
{
    switch (plan.Kind) {
    case TRunKind::StepInto: FSingle = true; break;
    case TRunKind::StepOver: {
        const std::uint8_t opcode = s.Mem[s.PC];
        if (!IsCall(opcode)) {
            FSingle = true;
            break;
        }
        FHasTarget = true;
        FTargetAtLevel = true;
        FStopOnReturn = true;
        FTarget = static_cast<std::uint16_t>(s.PC + InstructionLength(opcode));
        break;
    }
    case TRunKind::StepOut:
    case TRunKind::Run: FStopOnReturn = true; break;
    case TRunKind::RunTo:
        FHasTarget = true;
        FStopOnReturn = true;
        FTarget = plan.Target;
        break;
    }
    if (FSingle) FBudget = 1;
}
