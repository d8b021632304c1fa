/*
 * Runs SingleInstanceChannel against real Unix sockets in one process: a listener is started,
 * command lines reach it from a second start, from send or as raw bytes, and its callback collects
 * them in a string array. The tests wait in pumpUntil for the expected count before they look at
 * the contents. All of them use the one path from getSocketFile, so a channel still listening from
 * elsewhere would change the outcomes.
 */
#include "app/SingleInstanceChannel.h"

#include "MessagePump.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
using kvtest::pumpUntil;
} // namespace

TEST (SingleInstanceChannel, ASecondStartHandsItsCommandLineOver)
{
    // Declared before the channel whose callback holds a reference to it, so it is destroyed after
    // that channel.
    juce::StringArray received;
    juce::String error;

    SingleInstanceChannel first;
    ASSERT_EQ (first.start ("", [&] (const juce::String& c) { received.add (c); }, error),
               SingleInstanceChannel::Outcome::listening) << error;

    const auto socket = SingleInstanceChannel::getSocketFile();
    struct stat st {};
    ASSERT_EQ (::stat (socket.getFullPathName().toRawUTF8(), &st), 0);
    // The mask drops the file type bits that st_mode also carries; 0600 leaves read and write to
    // the owner alone.
    EXPECT_EQ (st.st_mode & 0777, 0600u);
    ::stat (socket.getParentDirectory().getFullPathName().toRawUTF8(), &st);
    // Only group and other bits are tested: 0700 gives 0, while 0750 would leave 050 and fail.
    EXPECT_EQ (st.st_mode & 077, 0u) << "the socket's folder is private";

    SingleInstanceChannel second;
    // This callback must not run, as the command line belongs to the first channel's callback.
    EXPECT_EQ (second.start ("\"/music/my gig.gig\"", [] (const juce::String&) { FAIL(); }, error),
               SingleInstanceChannel::Outcome::handedOver);

    ASSERT_TRUE (pumpUntil ([&] { return received.size() == 1; }));
    EXPECT_EQ (received[0], "\"/music/my gig.gig\"");

    // Text in any language and an empty command line travel too.
    EXPECT_TRUE (SingleInstanceChannel::send (socket, juce::CharPointer_UTF8 ("/m\xc3\xbasica/\xe6\x97\xa5.gig"), error)) << error;
    EXPECT_TRUE (SingleInstanceChannel::send (socket, "", error)) << error;
    // One line from the second start plus two from send make 3, so the empty one counts as a
    // delivery.
    ASSERT_TRUE (pumpUntil ([&] { return received.size() == 3; }));
    EXPECT_EQ (received[1], juce::String (juce::CharPointer_UTF8 ("/m\xc3\xbasica/\xe6\x97\xa5.gig")));
}

TEST (SingleInstanceChannel, GarbageIsDroppedAndTheListenerGoesOn)
{
    juce::StringArray received;
    juce::String error;
    SingleInstanceChannel channel;
    ASSERT_EQ (channel.start ("", [&] (const juce::String& c) { received.add (c); }, error),
               SingleInstanceChannel::Outcome::listening) << error;

    const auto socket = SingleInstanceChannel::getSocketFile();
    // Bypasses send, which would frame the text itself, and closes right after writing so that the
    // listener meets the end of the stream.
    auto rawSend = [&] (const std::string& bytes)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, socket.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        ASSERT_EQ (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        [[maybe_unused]] auto n = ::write (fd, bytes.data(), bytes.size());
        ::close (fd);
    };

    rawSend ("GET / HTTP/1.0\n\n");
    rawSend ("KORVANE-COMMANDLINE 1\n999999999\n");
    // The header says 10, but only the five bytes of "short" follow.
    rawSend ("KORVANE-COMMANDLINE 1\n10\nshort");

    const auto tooLong = juce::String::repeatedString ("x", 70000);
    EXPECT_FALSE (SingleInstanceChannel::send (socket, tooLong, error));

    EXPECT_TRUE (SingleInstanceChannel::send (socket, "/after/garbage.gig", error)) << error;
    // A count of 1 holding this last line shows that nothing sent earlier was delivered ahead of
    // it.
    ASSERT_TRUE (pumpUntil ([&] { return received.size() == 1; }));
    EXPECT_EQ (received[0], "/after/garbage.gig");
}

TEST (SingleInstanceChannel, ASocketLeftByACrashedInstanceIsTakenOver)
{
    const auto socket = SingleInstanceChannel::getSocketFile();
    socket.getParentDirectory().createDirectory();
    ::chmod (socket.getParentDirectory().getFullPathName().toRawUTF8(), 0700);

    // A bound socket that nobody listens on any more.
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socket.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    ::unlink (address.sun_path);
    // bind creates the socket file and fails if the path exists, hence the unlink before it;
    // closing the descriptor leaves the file behind.
    ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ::close (fd);
    ASSERT_TRUE (socket.exists());

    juce::String error;
    SingleInstanceChannel channel;
    EXPECT_EQ (channel.start ("", [] (const juce::String&) {}, error), SingleInstanceChannel::Outcome::listening) << error;
}
