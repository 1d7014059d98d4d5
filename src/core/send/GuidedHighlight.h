#pragma once

// The one-time guided highlight of the import tab: after the window was created, the captions
// of the workflow light up red one after another ("打开Excel文件", "请选择工作组", "请选择手机号",
// "全选", "添加手机号码", "编写短信内容", "发送短信"), then all turn black again.
//
// A 500 ms start timer counts to eight, then a 1 s step timer takes over. The window owns the
// two timers and asks this class what each tick means.
class GuidedHighlight {
public:
    // The captions in workflow order.
    enum Target {
        OpenSpreadsheet, // "打开Excel文件"
        SheetLabel,      // "请选择工作组"
        ColumnLabel,     // "请选择手机号"
        SelectAll,       // "全选"
        AddMobile,       // "添加手机号码"
        MessageTitle,    // "编写短信内容"
        SendButton,      // "发送短信"
        TargetCount,
        None = -1,
    };

    static constexpr int kStartInterval = 500;
    static constexpr int kStepInterval = 1000;
    static constexpr int kLastInterval = 10000;

    // A tick of the start timer; true when the step timer is to start now (the eighth tick).
    // The start timer has done its work then and can stop.
    bool StartTick() { return ++m_startTicks == 8; }

    // What a tick of the step timer does.
    struct Step {
        Target highlight = None; // caption to colour red (it stays red until the reset)
        int newInterval = 0;     // > 0: the step timer's new interval
        bool reset = false;      // every caption black again and the step timer stopped
    };
    Step StepTick()
    {
        Step s;
        switch (++m_stepTicks) {
        case 1: s.highlight = OpenSpreadsheet; break;
        case 2: s.highlight = SheetLabel; break;
        case 3: s.highlight = ColumnLabel; break;
        case 4:
        case 5: s.highlight = SelectAll; break;
        case 6: s.highlight = AddMobile; break;
        case 7: s.highlight = MessageTitle; break;
        case 8: s.highlight = SendButton; break;
        case 9: s.newInterval = kLastInterval; break;
        default: s.reset = true; break;
        }
        return s;
    }

private:
    int m_startTicks = 0;
    int m_stepTicks = 0;
};
