#pragma once

/**
    Marks the definition of a function of ours that runs in every audio block (the
    callback hub, the players, the audio blocks, the MIDI In block's collector, the play
    head). The compiler puts these functions into a section of their own that the
    linker lays out side by side, so that a device callback fetches the host's own code
    from a handful of pages instead of one page per source file: each page the audio
    thread touches can cost a miss of the page tables' cache when other programs have
    evicted it.

        KV_AUDIO_THREAD_CODE void AudioCallbackHub::meter (...)

    Only for code that runs in every block: what runs rarely would dilute the section.
*/
#if defined (__GNUC__)
 #define KV_AUDIO_THREAD_CODE __attribute__ ((hot))
#else
 #define KV_AUDIO_THREAD_CODE
#endif

/**
    Marks the definition of a function of ours that the audio thread calls only now and
    then from code marked KV_AUDIO_THREAD_CODE: a fade, a gain on its way, MIDI that
    waits. It is never inlined into its caller and the compiler puts it with the rarely
    run code, so that the path every block takes stays in a few cache lines.
*/
#if defined (__GNUC__)
 #define KV_AUDIO_THREAD_RARE_CODE __attribute__ ((cold, noinline))
#else
 #define KV_AUDIO_THREAD_RARE_CODE
#endif
