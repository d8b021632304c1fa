#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/**
    Writes a file whole or not at all.

    The data goes to a temporary file in the target's folder, is flushed to the disk
    (fsync), and the temporary file is then renamed over the target; the folder itself
    is flushed last so that the rename survives a power cut. A reader therefore sees
    either the old file or the complete new one, never a half-written file. Every file
    the system writes goes through here.

    A target that is a symbolic link stays one: the file at the end of the link(s) is
    the one replaced. A target with more than one hard link is overwritten in place
    once the complete new version is on disk (a rename would part it from its other
    names). The old bytes are overwritten only once the room for the whole new
    version is reserved, and are put back should a write fail all the same; the
    new version is then kept beside the file and the failure says where.

    The target's folder must exist (it is not created). Any thread may call these; two
    writers of the same target race only for which complete version ends up on disk.
*/
struct SafeFileWriter
{
    /** Writes the bytes; returns a failure naming the file and the reason. */
    static juce::Result write (const juce::File& target, const void* data, size_t numBytes);

    /** Writes the text as UTF-8 without a byte order mark. */
    static juce::Result write (const juce::File& target, const juce::String& text);

    /** Writes the block. */
    static juce::Result write (const juce::File& target, const juce::MemoryBlock& block);

    /** Writes the bytes whole or not at all for every reader, as write() does, but
        without the flushes to the disk: for scratch files that are worthless after a
        power cut (a rendered page in the temporary folder), where the flushes would
        only make the performer wait. */
    static juce::Result writeScratch (const juce::File& target, const void* data, size_t numBytes);

    /** The call through which every byte is written (::write unless set): tests hand
        over one that fails part-way, as a failing or full disk does; nullptr puts
        ::write back. Set it only while no other thread writes files. */
    using WriteFunction = ssize_t (*) (int fd, const void* data, size_t numBytes);
    static void setWriteFunction (WriteFunction);
};
