#include "base/AudioThreadMark.h"

namespace
{
thread_local bool insideAudioCallback = false;
thread_local int pieceStart = 0;
}

int AudioThreadMark::getPieceStart() noexcept
{
    return pieceStart;
}

AudioThreadMark::PieceStart::PieceStart (int firstSample) noexcept : previous (pieceStart)
{
    pieceStart = firstSample;
}

AudioThreadMark::PieceStart::~PieceStart() noexcept
{
    pieceStart = previous;
}

bool AudioThreadMark::isAudioThread() noexcept
{
    return insideAudioCallback;
}

AudioThreadMark::Scope::Scope() noexcept : previous (insideAudioCallback)
{
    insideAudioCallback = true;
}

AudioThreadMark::Scope::~Scope() noexcept
{
    insideAudioCallback = previous;
}
