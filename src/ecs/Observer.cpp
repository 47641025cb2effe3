/*
 * Links listeners and subjects in both directions: a listener remembers the subjects that accepted
 * it and leaves them when destroyed, so a subject must outlive the listeners subscribed to it.
 */
#include "ecs/Observer.h"
#include <cstdio>

Listener::~Listener() {
    for (Subject* subject : m_subjects)
        subject->RemoveObserver(this);
}

void Listener::Subscribe(Subject& subject) {
    if (subject.AddObserver(this))
        m_subjects.push_back(&subject);
}

bool Subject::AddObserver(Listener* listener) {
    if (count >= Capacity) {
        std::printf("Subject: observer list is full (%d), subscriber refused\n", Capacity);
        return false;
    }
    listeners[count++] = listener;
    return true;
}

void Subject::RemoveObserver(Listener* listener) {
    // Only the first match goes, so a listener added twice is still called once per Notify.
    for (int i = 0; i < count; ++i) {
        if (listeners[i] == listener) {
            listeners[i] = listeners[count - 1];
            listeners[--count] = nullptr;
            return;
        }
    }
}

void Subject::Notify(const Message& message) {
    // The count is re-read on every step: a subscriber may join during the call.
    for (int i = 0; i < count; ++i)
        listeners[i]->Receive(message);
}
