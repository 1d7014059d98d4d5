#include "app/MainLogin.h"

#include "app/TfLogIn.h"

int RunMainLogin()
{
    return RunLogin();
}
