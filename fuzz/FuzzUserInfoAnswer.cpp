#include "FuzzInput.h"

#include "core/gateway/HttpQueryClient.h"

#include <cstdio>

// The user-information answer as the gateway sends it (';'-separated fields).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int mobileLimit = 7;
    int singleChars = 70;
    int partChars = 67;
    UserInfoFields fields;
    const int result =
        ParseUserInfoAnswer(fuzz::Text(data, size), mobileLimit, singleChars, partChars, fields);
    // The balance, -1 for a refusal, or -99999 for an answer that cannot be read.
    FUZZ_CHECK(result >= 0 || result == -1 || result == -99999);
    return 0;
}
