// Writes board logs for get.sh: lines as a busy board writes them, about one in ten a
// logon, or with --one-line a single line of that size without a line end.
//   get_logs DIRECTORY COUNT MEGABYTES [--one-line]
// writes LOG1.LOG to LOGn.LOG, MEGABYTES in all, into DIRECTORY.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A 64-bit linear congruential generator with a fixed seed, so the same arguments give the same
// logs on every run. One object serves all logs in turn, so each log carries on the sequence where
// the one before it stopped.
class Random {
 public:
  // Gives a number from 0 to below - 1; below must not be 0, since it is the divisor. The shift
  // keeps the top 31 bits of the state, because the low bits of such a generator repeat after
  // short periods.
  std::uint32_t next(std::uint32_t below) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>((state_ >> 33) % below);
  }

 private:
  std::uint64_t state_ = 19970101;
};

constexpr std::array<std::string_view, 10> kNames = {
    "Ann Lee",   "Bo Strand", "Cy Rowe",   "Dee Marsh",  "Eli Brook",
    "Fay Stone", "Gus Field", "Hal Moore", "Ivy Hollow", "Jo Meadows"};
constexpr std::array<std::string_view, 8> kSpeeds = {"300",   "1200",  "2400",  "9600",
                                                     "14400", "19200", "28800", "33600"};
constexpr std::array<std::string_view, 6> kFiles = {"UTILS.ZIP",   "GAMES.ARJ", "NEWS0497.TXT",
                                                    "PKZ204G.EXE", "DOOM2.ZIP", "FILES.BBS"};
constexpr std::array<std::string_view, 4> kAreas = {"General", "Programming", "For Sale", "Sysop"};

// Holds for 0 to 99 only: 7 gives "07" and 42 gives "42", while 100 would give a character beyond
// '9' in the first place.
std::string two(std::uint32_t value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

std::string line(Random& random) {
  std::string text =
      two(random.next(24)) + ":" + two(random.next(60)) + ":" + two(random.next(60)) + " ";
  const std::string node = "Node " + std::to_string(1 + random.next(4)) + ": ";
  const std::string_view name = kNames[random.next(kNames.size())];
  // One draw from 0 to 99 picks the kind, and the limits below are running totals of percent. 0 to
  // 8 is a named logon and 9 a local one, which makes ten in a hundred; 10 to 24 is a connect, 15
  // in a hundred. Node and name are drawn before this, also for kinds that leave them out.
  const std::uint32_t kind = random.next(100);
  if (kind < 9) {
    text += "Login: ";
    text += name;
    text += " ";
    text += kSpeeds[random.next(kSpeeds.size())];
  } else if (kind < 10) {
    text += "Login: Sysop (local)";
  } else if (kind < 25) {
    text += node;
    text += "Connect ";
    text += kSpeeds[random.next(kSpeeds.size())];
    text += "/ARQ/V42BIS";
  } else if (kind < 45) {
    text += node;
    text += "Downloaded ";
    text += kFiles[random.next(kFiles.size())];
    text += " (" + std::to_string(1000 + random.next(900000)) + " bytes), " +
            std::to_string(200 + random.next(3200)) + " cps";
  } else if (kind < 60) {
    text += node;
    text += "Message posted in area ";
    text += kAreas[random.next(kAreas.size())];
    text += " to All";
  } else if (kind < 75) {
    text += node;
    text += name;
    text += " logged off after " + std::to_string(1 + random.next(90)) + " minutes";
  } else if (kind < 85) {
    text += node;
    text += "Ring detected";
  } else if (kind < 95) {
    text += node;
    text += "Door LORD started by ";
    text += name;
  } else {
    text += node;
    text += "Carrier lost";
  }
  return text + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: get_logs DIRECTORY COUNT MEGABYTES [--one-line]\n");
    return 2;
  }
  const std::string directory = argv[1];
  const long count = std::atol(argv[2]);
  const double megabytes = std::atof(argv[3]);
  const bool one_line = argc > 4 && std::string_view(argv[4]) == "--one-line";
  // A megabyte is 1,000,000 bytes here, and a fraction of a byte is dropped: 10 megabytes in 4
  // logs give 2,500,000 bytes each.
  const auto each = static_cast<std::uint64_t>(megabytes * 1e6 / static_cast<double>(count));
  Random random;
  for (long log = 1; log <= count; ++log) {
    const std::string name = directory + "/LOG" + std::to_string(log) + ".LOG";
    // Binary mode keeps "\r\n" as it is and the byte count exact, also where text mode would
    // change line ends.
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) {
      std::perror(name.c_str());
      return 1;
    }
    std::uint64_t written = 0;
    std::string block;
    while (written < each) {
      block.clear();
      while (block.size() < (1u << 16)) {
        std::string text = line(random);
        // One line: the same text with its line ends and commas taken out.
        if (one_line) {
          std::erase(text, '\r');
          std::erase(text, '\n');
          std::erase(text, ',');
        }
        block += text;
      }
      // A block ends on a whole line just past 65,536 bytes, so the last one is cut to give the
      // file its exact size. The cut may fall inside a line.
      if (block.size() > each - written) block.resize(each - written);
      std::fwrite(block.data(), 1, block.size(), file);
      written += block.size();
    }
    std::fclose(file);
  }
  return 0;
}
