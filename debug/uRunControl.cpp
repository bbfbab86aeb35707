#include "uRunControl.h"

std::string_view StopReasonText(TStopReason reason)
{
    switch (reason) {
    case TStopReason::None: return "Running";
    case TStopReason::Breakpoint: return "Breakpoint";
    case TStopReason::Returned: return "Returned";
    case TStopReason::Left: return "Left the program";
    case TStopReason::Reached: return "Stepped";
    case TStopReason::Budget: return "Instruction budget used up";
    case TStopReason::Stopped: return "Stopped";
    }
    return "Running";
}

TRun::TRun(const TSC61860& s, const TRunPlan& plan, const TRunContext& context)
    : FBudget(plan.Budget), FStartR(s.R), FProgram(context.Program)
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
    if (FSingle) {
        FBudget = 1;
        return;
    }
    if (!context.OuterR) return;
    // Runs go on to the program's own return; other commands stop at their level, which may be the outer one.
    const std::uint8_t outer = *context.OuterR;
    const auto belowOuter = static_cast<std::int8_t>(static_cast<std::uint8_t>(outer - s.R));
    if (plan.Kind == TRunKind::Run || plan.Kind == TRunKind::RunTo || belowOuter <= 0) FStartR = outer;
    FOuterLevel = FStartR == outer;
}
