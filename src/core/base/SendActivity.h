#pragma once

#include <QObject>

// Tells windows that do not take part in sending that a send has ended (whatever way it ran),
// so that what they show from before it, such as the balance, can be brought up to date.
class SendActivity : public QObject {
    Q_OBJECT
public:
    static SendActivity* Instance();

    // Called by the send when it is over; the signal reaches receivers on their own threads.
    static void NoteSendEnded();

signals:
    void sendEnded();
};
