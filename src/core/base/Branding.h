#pragma once

#include <QString>

// The program's string table of branding and vendor endpoints (ids 1001 to 1009).
//
// 1001 and 1002 are the vendor's base addresses. A test or a demo points them at a local server
// through config.ini: [SysInfo] VendorServiceUrl overrides 1001, [SysInfo] VendorWebUrl 1002.
enum BrandingId {
    kVendorServiceUrl = 1001, // base URL of the vendor's service host, ends in "/"
    kVendorWebUrl = 1002,     // base URL of the vendor's web host, ends in "/"
    kFullTitle = 1003,
    kProductTitle = 1004,
    kVendorPhone1 = 1005,
    kVendorPhone2 = 1006,
    kVendorMessenger1 = 1007,
    kVendorMessenger2 = 1008,
    kUpdaterFile = 1009,
};

// The built-in value of a string; empty for an unknown id.
QString BrandingString(int id);

// The value in force: for 1001 and 1002 the config.ini override when one is set (a missing
// trailing "/" is added), else the built-in value.
QString LoadBranding(int id);

// The built-in host names of the vendor's gateway servers, used when [Sms] Server is missing.
QString DefaultServerHosts();
