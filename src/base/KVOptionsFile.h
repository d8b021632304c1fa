#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The options file of one running instance: a JUCE properties file in XML form
    (root PROPERTIES, one VALUE element per key) whose saves are safe.

    It is a juce::PropertiesFile, so every part of the system and of JUCE reads and
    writes it as one. What it adds:
    - every save through this class writes the file whole or not at all (temporary
      file, fsync, rename), creating the folder when it is missing;
    - a save that fails is written to the log with the reason, and the file stays
      marked as changed so that the next save retries (the 3000 ms timer retries too);
    - a file that exists but cannot be read as a properties document is treated as
      empty, and a copy of it is kept beside it (name + ".corrupt") before anything
      can overwrite it.

    Call saveIfNeeded() and save() on this class rather than through a
    juce::PropertiesFile pointer to get the safe write (the base class' own save
    renames but does not flush to disk).

    Threads: values may be read and written from any thread (the property set's
    re-entrant lock guards them); saves run on the caller's thread, the automatic save
    on the message thread.
*/
/** Looks at an options file before the properties file reads it: a file that is not
    a regular file, is larger than any options file can be, or nests deeper than the
    XML reader allows (the properties reader recurses once per level) is moved aside
    (name + ".corrupt") so that the program starts with default options. */
struct KVOptionsFileGate
{
    explicit KVOptionsFileGate (const juce::File& file);

    /** The largest options file read. */
    static constexpr juce::int64 maxOptionsFileBytes = (juce::int64) 64 << 20;

    juce::File setAsideCopy;
    juce::String setAsideReason;
};

class KVOptionsFile : private KVOptionsFileGate,
                      public juce::PropertiesFile
{
public:
    /** Opens (reads) the file; a missing file gives an empty set of options. */
    KVOptionsFile (const juce::File& file, const Options& options);

    /** Saves unsaved changes. */
    ~KVOptionsFile() override;

    /** Writes the file when it has unsaved changes; false when that write failed. */
    bool saveIfNeeded();

    /** Writes the file now; false when that failed (the reason is logged). */
    bool save();

    /** The reason the last save failed, empty after a successful one. */
    juce::String getLastSaveError() const;

    /** True when the file existed but could not be read and was set aside. */
    bool wasCorrupt() const noexcept   { return corruptCopy != juce::File(); }

    /** Where the unreadable file was copied, when wasCorrupt(). */
    const juce::File& getCorruptCopy() const noexcept   { return corruptCopy; }

    /** The XML document that save() writes. */
    std::unique_ptr<juce::XmlElement> createDocument() const;

private:
    void timerCallback() override;

    const bool neverSave;
    juce::String lastSaveError;
    bool lastSaveFailed = false;
    juce::File corruptCopy;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVOptionsFile)
};

/** Saves the file when it has unsaved changes: through KVOptionsFile's safe write when
    it is one (the base class's save writes in place and reads every value that looks
    like XML with the library's unchecked parser), else through the base class. */
bool saveOptionsFile (juce::PropertiesFile& file);
