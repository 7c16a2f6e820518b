// One whole Internet registration attempt as a process, for timing against
// other clients that post the same stamp: the stamp written and verified,
// the settings read, the stamp posted, the answer classified, the stamp
// deleted. No window is shown.
// Usage: internet_attempt <configuration file>   (exit 0 when registered)
//        internet_attempt --write-stamp <file>      (the stamp it would post)
#include <cstdio>
#include <cstring>

#include "records/stamp.h"
#include "transmit/internet_transmitter.h"

int main(int argc, char** argv) {
  const bool writeStamp = argc == 3 && std::strcmp(argv[1], "--write-stamp") == 0;
  if (argc != 2 && !writeStamp) {
    std::fprintf(stderr,
                 "usage: internet_attempt <configuration file>\n"
                 "       internet_attempt --write-stamp <file>\n");
    return 2;
  }
  ProductConfig config = {};
  UserInfo user = {};
  ProductInfo product = {};
  ClientProgramInfo client = {};
  SurveyAnswers answers = {};
  std::strcpy(config.productName, "Starfall Harbor");
  std::strcpy(product.sku, "LFG-SH-0021");
  std::strcpy(user.firstName, "Grace");
  std::strcpy(user.lastName, "Hopper");
  std::strcpy(user.address, "1 Harbor Road");
  std::strcpy(user.city, "Arlington");
  std::strcpy(user.country, "USA");
  std::strcpy(user.state, "VA");
  std::strcpy(user.zipCode, "22201");
  std::strcpy(client.exeType, "WIN32");
  std::strcpy(client.exeVersion, "1.0.0.1");
  if (writeStamp) {
    std::strcpy(client.transmitType, "IP");
    WriteStamp(user, product.sku, client, answers, argv[2]);
    return 0;
  }
  const int result =
      TransmitByInternet(nullptr, argv[1], &user, &product, &client, &config, &answers);
  if (result != 1) std::fprintf(stderr, "internet_attempt: %s\n", client.modemTransResult);
  return result == 1 ? 0 : 1;
}
