#pragma once

#include <utility>

/**
    What a generated rule runs when it is left, however it is left (its context is closed
    and the parser returns to the caller's): the action kept as it is, where the runtime's
    own clean-up object wraps it in a std::function first.
*/
template <typename Action>
class RuleExit
{
public:
    explicit RuleExit (Action a) : action (std::move (a)) {}
    ~RuleExit()    { action(); }

    RuleExit (const RuleExit&) = delete;
    RuleExit& operator= (const RuleExit&) = delete;

private:
    Action action;
};
