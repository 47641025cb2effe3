#pragma once
// The direct channel: a Subject calls its subscribers at once, in order.
#include <cstdint>
#include <vector>

struct Message;
class Subject;

// Mix-in of every system that receives messages.
class Listener {
public:
    virtual ~Listener();
    virtual void Receive(const Message& message) = 0;
    // Joins the subject and remembers it, so destruction can leave it again.
    void Subscribe(Subject& subject);

private:
    std::vector<Subject*> m_subjects;
};

class Subject {
public:
    static constexpr int Capacity = 30;
    // Adds a subscriber without recording it in the listener. A subscriber past
    // the 30th is refused with a line; false then.
    bool AddObserver(Listener* listener);
    void RemoveObserver(Listener* listener); // last entry moves into the gap
    void Notify(const Message& message);
    int Count() const { return count; }

    Listener* listeners[Capacity] = {};
    int32_t count = 0;
};
