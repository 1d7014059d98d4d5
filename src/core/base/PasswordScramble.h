#pragma once

#include <QString>
#include <stdexcept>

// Reversible scrambling of the saved login password: DES (FIPS 46-3) in single-block mode over
// the password's GBK bytes padded with zero bytes to a multiple of 8, written as upper-case
// hexadecimal. The key text is padded with zero bytes to 8 and cut there.

class ScrambleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// DES in electronic-codebook mode over whole 8-byte blocks (data.size() must be a multiple of 8);
// the key is the first 8 bytes of key8. The building block of the two functions below.
QByteArray DesEcb(const QByteArray& key8, const QByteArray& data, bool encrypt);

// Throws ScrambleError "Error: the last char is NULL char." when the text ends with a zero byte.
QString ScramblePassword(const QString& text, const QString& key);
// Throws ScrambleError "Error: not a Hex String" for a character that is no hexadecimal digit.
// An odd last digit and an incomplete last block are ignored; trailing zero bytes are removed.
QString UnscramblePassword(const QString& hex, const QString& key);

// The saved password as the login window puts it into its box: a saved value that is not
// hexadecimal text (edited by hand, damaged) is ignored rather than fatal, giving the empty text.
QString UnscrambleSavedPassword(const QString& hex, const QString& key);
