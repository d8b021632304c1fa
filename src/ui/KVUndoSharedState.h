#pragma once

/**
    The base of every undo state: what an editing site captures so that its perform and
    undo functions can apply and revert one edit. Each site derives its own state; the
    undo action that records the edit owns the state and deletes it with itself.
*/
class KVUndoSharedState
{
public:
    virtual ~KVUndoSharedState() = default;
};
