#include "FuzzInput.h"

#include "core/gateway/GatewayClient.h"
#include "core/gateway/SoapClient.h"

#include <cstdio>

// An answer envelope of one of the three SOAP services; the first byte picks the service and the
// operation whose answer it is.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const SoapContract* const contracts[] = {
        &SOAProxyServicePortTypeContract(),
        &ISmsServicePortTypeContract(),
        &BusinessServiceContract(),
    };
    const SoapContract& contract = *contracts[data[0] % 3];
    const int count = int(contract.operations.size());
    if (count == 0)
        return 0;
    const SoapOperation& operation = contract.operations[(data[0] / 3) % count];
    const QByteArray envelope = fuzz::Bytes(data + 1, size - 1);
    try {
        const QString result = ReadSoapResponse(operation, envelope);
        int balance = 0;
        ParseRemainFee(result, &balance);
    } catch (const SoapError&) {
        // A fault or a malformed answer: the caller's failure result.
    }
    return 0;
}
