#include "base/AudioThreadMark.h"

namespace
{
thread_local bool insideAudioCallback = false;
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
