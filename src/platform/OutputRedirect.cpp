/*
 * Swaps descriptors 1 and 2 for another file and keeps duplicates of the originals, which Restore
 * puts back and Say writes to meanwhile.
 */
#include "platform/OutputRedirect.h"
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

OutputRedirect::OutputRedirect(int target) {
    // Text still buffered was printed before the switch, so it is flushed to the old destination
    // first.
    std::fflush(stdout);
    std::fflush(stderr);
    m_out = dup(1);
    m_err = dup(2);
    dup2(target, 1);
    dup2(target, 2);
}

std::unique_ptr<OutputRedirect> OutputRedirect::ToNowhere() {
#ifdef _WIN32
    int null = open("NUL", O_WRONLY);
#else
    int null = open("/dev/null", O_WRONLY);
#endif
    if (null < 0)
        return nullptr;
    auto redirect = std::make_unique<OutputRedirect>(null);
    // Descriptors 1 and 2 hold their own duplicates by now.
    close(null);
    return redirect;
}

void OutputRedirect::Restore() {
    if (m_out < 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(m_out, 1);
    dup2(m_err, 2);
    close(m_out);
    close(m_err);
    m_out = m_err = -1;
}

void OutputRedirect::Say(const std::string& line) {
    std::string text = line + "\n";
    std::fflush(stdout);
    if (write(m_out >= 0 ? m_out : 1, text.data(), text.size()) < 0)
        return; // nowhere left to say it
}
