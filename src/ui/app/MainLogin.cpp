/*
 * Passes the login window's result through unchanged to the caller.
 */
#include "ui/app/MainLogin.h"

#include "ui/app/TfLogIn.h"

int RunMainLogin()
{
    return RunLogin();
}
