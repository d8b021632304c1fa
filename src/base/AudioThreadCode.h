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
    then from code marked KV_AUDIO_THREAD_CODE: MIDI that waits, inputs being recorded,
    a block longer than a callback takes. It is never inlined into its caller and the
    compiler puts it with the rarely run code, so that the path every block takes stays
    in a few cache lines.
*/
#if defined (__GNUC__)
 #define KV_AUDIO_THREAD_RARE_CODE __attribute__ ((cold, noinline))
#else
 #define KV_AUDIO_THREAD_RARE_CODE
#endif

/**
    Marks the definition of a function of ours that the audio thread runs for stretches
    of blocks rather than in every one: a fade, which runs in every block for the fade's
    length after each switch, and a gain on its way. It is never inlined into its caller,
    so that the path every block takes stays short, but it lies with the code of every
    block: the blocks right after a switch, when a rackspace fades out while the next
    starts, are those most at risk of being late, and a function among the rarely run
    code costs them a fetch from a page of its own.
*/
#if defined (__GNUC__)
 #define KV_AUDIO_THREAD_STRETCH_CODE __attribute__ ((hot, noinline))
#else
 #define KV_AUDIO_THREAD_STRETCH_CODE
#endif
