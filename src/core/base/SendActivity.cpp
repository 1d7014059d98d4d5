/*
 * One shared object whose sendEnded signal tells listeners that a send ended.
 */
#include "core/base/SendActivity.h"

SendActivity* SendActivity::Instance()
{
    static SendActivity activity;
    return &activity;
}

void SendActivity::NoteSendEnded()
{
    emit Instance()->sendEnded();
}
