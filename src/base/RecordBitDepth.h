#pragma once

/**
    The bit depth a recording is written with, from the stored "recordBitDepth": the
    depths the WAV writer offers (8, 16, 24, 32) as they are, anything else 16. The one
    rule for the recorder, the recording options page (what it shows) and its space
    estimate (what it counts).

    Threads: any.
*/
constexpr int usableRecordBitDepth (int stored) noexcept
{
    return stored == 8 || stored == 16 || stored == 24 || stored == 32 ? stored : 16;
}
