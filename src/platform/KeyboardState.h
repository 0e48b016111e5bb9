// KeyboardState: which modifier keys are held right now. Start-up (Shift resets the
// preferences) and several commands (Alt shows the advanced page) ask it.
#pragma once

class KeyboardState {
public:
    virtual ~KeyboardState() = default;
    virtual bool shift() const = 0;
    virtual bool alt() const = 0;
    virtual bool ctrl() const = 0;
};

class RealKeyboardState final : public KeyboardState {
public:
    bool shift() const override;
    bool alt() const override;
    bool ctrl() const override;
};
