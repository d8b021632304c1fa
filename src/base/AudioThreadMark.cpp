/*
 * Keeps two values per thread, the callback mark and the piece's start, which guard objects set
 * when constructed and put back when destroyed.
 */
#include "base/AudioThreadMark.h"
#include "base/AudioThreadCode.h"

namespace
{
thread_local bool insideAudioCallback = false;
thread_local int pieceStart = 0;
}

KV_AUDIO_THREAD_CODE int AudioThreadMark::getPieceStart() noexcept
{
    return pieceStart;
}

KV_AUDIO_THREAD_CODE AudioThreadMark::PieceStart::PieceStart (int firstSample) noexcept : previous (pieceStart)
{
    pieceStart = firstSample;
}

KV_AUDIO_THREAD_CODE AudioThreadMark::PieceStart::~PieceStart() noexcept
{
    pieceStart = previous;
}

KV_AUDIO_THREAD_CODE bool AudioThreadMark::isAudioThread() noexcept
{
    return insideAudioCallback;
}

KV_AUDIO_THREAD_CODE AudioThreadMark::Scope::Scope() noexcept : previous (insideAudioCallback)
{
    insideAudioCallback = true;
}

KV_AUDIO_THREAD_CODE AudioThreadMark::Scope::~Scope() noexcept
{
    // After a nested scope this is still true; only the outermost one clears it.
    insideAudioCallback = previous;
}
