#!/usr/bin/env bash
# Checks that every XML the program parses goes through its one depth-limited reader
# (src/base/XmlFileReader.cpp): fails, naming file and line, on any other call under
# src/ of the library's XML parsing, whose parser recurses once per level without a
# limit and reads files without checking what they are:
#   juce::XmlDocument (constructed, or its parse functions), juce::parseXML,
#   juce::parseXMLIfTagMatches, juce::AudioProcessor::getXmlFromBinary,
#   juce::PropertySet::getXmlValue, juce::ValueTree::fromXml (of text),
#   juce::URL::readEntireXmlStream, and the drawables made from SVG data or files
#   (juce::Drawable::createFromImageData, createFromImageFile, createFromSVGFile).
# Comments are not looked at. Use parseXmlFile, parseXmlBytes, parseXmlText,
# parseXmlOption or parseXmlStateBlock instead.
#
# Usage: tools/layers/check-xml-readers.sh [source root]   (exit status 0: clean)
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root"

reader="src/base/XmlFileReader.cpp"
[ -f "$reader" ] || { echo "XML reader check: $reader is missing" >&2; exit 2; }

# Each name as a whole word (awk has no word-boundary escape).
names='XmlDocument|parseXML|parseXMLIfTagMatches|getXmlFromBinary|getXmlValue|ValueTree::fromXml|readEntireXmlStream|createFromImageData|createFromImageFile|createFromSVGFile'
pattern='(^|[^A-Za-z0-9_])('"$names"')([^A-Za-z0-9_]|$)'

found=$(find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) ! -path "$reader" -print0 \
    | LC_ALL=C sort -z \
    | xargs -0 awk -v pattern="$pattern" '
        FNR == 1 { inComment = 0 }
        {
            line = $0
            code = ""
            # Drop block comments (across lines), line comments and string contents.
            while (length (line) > 0) {
                if (inComment) {
                    end = index (line, "*/")
                    if (end == 0) { line = ""; break }
                    line = substr (line, end + 2)
                    inComment = 0
                    continue
                }
                start = index (line, "/*")
                slashes = index (line, "//")
                if (slashes > 0 && (start == 0 || slashes < start)) { code = code substr (line, 1, slashes - 1); line = ""; break }
                if (start > 0) { code = code substr (line, 1, start - 1); line = substr (line, start + 2); inComment = 1; continue }
                code = code line
                line = ""
            }
            gsub (/"([^"\\]|\\.)*"/, "\"\"", code)
            if (code ~ pattern)
                printf "%s:%d: %s\n", FILENAME, FNR, $0
        }' || true)

if [ -n "$found" ]; then
    echo "XML parsed outside src/base/XmlFileReader.cpp (use its depth-limited readers):"
    echo "$found"
    exit 1
fi

echo "XML reader check: every XML parse goes through src/base/XmlFileReader.cpp"
