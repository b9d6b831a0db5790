// The design header: every field at its offset, read back whole, texts
// ending inside their fields, a short header refused, and dates in the C
// locale from unsigned 32-bit times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "design/designdoc.h"
#include "foundation/errtrap.h"
#include "foundation/memstream.h"
#include "platform/base/lebytes.h"
#include "tests/support/stream_bytes.h"

namespace {

TEST(DSNHEADER_TEST, FieldsAtTheirOffsetsAndBack)
{
  DSNHEADER h;
  std::strcpy(h.title, "AMPLIFIER");
  std::strcpy(h.document, "DOC-7");
  std::strcpy(h.revision, "B");
  std::strcpy(h.author, "ME");
  std::strcpy(h.created_text, "01/01/71");
  std::strcpy(h.modified_text, "01/02/71");
  // Both times are above 0x7FFFFFFF, so a signed 32-bit step on the way would turn them negative.
  h.created = 0x80000001u;
  h.modified = 0xFFFFFFFEu;
  h.last_sheet_number = 30;
  h.global_power = 0;
  MEMSTREAM m;
  h.write(m);
  std::vector<uint8_t> b = bytes_of(m);
  ASSERT_EQ(b.size(), size_t(DSNHEADER::SIZE));
  struct {
    size_t offset;
    // The offsets leave no gaps: the last text starts at 118 and takes 28 bytes, which ends at
    // 146, where the numbers begin.
    const char* text;
  } texts[] = {{0, "AMPLIFIER"}, {32, "DOC-7"}, {54, "B"}, {58, "ME"}, {90, "01/01/71"}, {118, "01/02/71"}};
  for (const auto& t : texts) EXPECT_STREQ(reinterpret_cast<const char*>(&b[t.offset]), t.text) << t.offset;
  // This word and the next are not set above, so they come from the header type itself.
  EXPECT_EQ(get_le16(&b[146]), 404u);
  EXPECT_EQ(get_le16(&b[148]), 401u);
  EXPECT_EQ(get_le32(&b[152]), 0x80000001u);
  EXPECT_EQ(get_le32(&b[156]), 0xFFFFFFFEu);
  EXPECT_EQ(get_le16(&b[160]), 30u);
  EXPECT_EQ(get_le16(&b[162]), 0u);

  // Writing left the position at the end, so reading back has to start over.
  m.rewind();
  DSNHEADER back;
  back.read(m);
  MEMSTREAM again;
  back.write(again);
  // Comparing whole headers also covers the bytes that have no check of their own above.
  EXPECT_EQ(bytes_of(again), b);
}

TEST(DSNHEADER_TEST, UnterminatedTextsEndInsideTheirFieldsAndShortHeadersAreRefused)
{
  // No zero byte anywhere, so read has to end each text itself: a 32-byte title keeps 31
  // characters.
  std::vector<uint8_t> b(DSNHEADER::SIZE, 'X');
  MEMSTREAM in(b.data(), int32_t(b.size()));
  DSNHEADER h;
  h.read(in);
  EXPECT_EQ(std::strlen(h.title), 31u);
  EXPECT_EQ(std::strlen(h.revision), 3u);
  EXPECT_EQ(std::strlen(h.modified_text), 27u);

  MEMSTREAM cut(b.data(), DSNHEADER::SIZE - 1);
  EXPECT_EQ(ERRTRAP::protect([&] { h.read(cut); }), ERR_STREAM_DATA);
}

TEST(DSNHEADER_TEST, DatesInTheCLocaleFromUnsignedTimes)
{
  const char* saved = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  std::string keep = saved ? saved : "";
  setenv("TZ", "UTC", 1);
  tzset();
  // 365 days of 86,400 seconds is exactly the length of 1970.
  EXPECT_EQ(c_locale_date(86400u * 365), "01/01/71");
  EXPECT_EQ(c_locale_date(0x80000000u), "01/19/38") << "past 2038 the time stays unsigned";
  // An unset TZ differs from an empty one, so it is removed again and not set to "".
  if (saved)
    setenv("TZ", keep.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
