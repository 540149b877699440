#include "sndstat_cases.h"

#include <ostream>

namespace {

const std::string realtek = "pcm0: Realtek ALC892 (Analog)";
const std::string hdmi = "pcm1: NVIDIA (0x00a0) (HDMI/DP 8ch)";

} // namespace

void
PrintTo(const sndstat_case &c, std::ostream *out)
{
	*out << c.name;
}

const std::vector<sndstat_case> sndstat_cases = {
	// hw.snd.verbose 0, FreeBSD's default: units, then those that
	// programs announce.
	{ "FreeBSD",
	    "Installed devices:\n"
	    "pcm0: <Realtek ALC892 (Analog)> (play/rec) default\n"
	    "pcm1: <NVIDIA (0x00a0) (HDMI/DP 8ch)> (play)\n"
	    "pcm2: <Realtek ALC892 (Front Analog Mic)> (rec)\n"
	    "Installed devices from userspace:\n"
	    "dsp.play: <virtual_oss device> (play/rec)\n"
	    "pcm9: <Virtual OSS> (play)\n",
	    { realtek, hdmi } },
	{ "FreeBSDVerbose",
	    "FreeBSD Audio Driver (64bit 2009061500/amd64)\n"
	    "Installed devices:\n"
	    "pcm0: <Realtek ALC892 (Analog)> on hdaa0 (1p:1v/1r:1v) "
	    "default\n"
	    "\tsnddev flags=0x2e6<AUTOVCHAN,BUSY,MPSAFE,REGISTERED,VPC>\n"
	    "\t[dsp0.play.0]: spd 48000, fmt 0x00200010, flags "
	    "0x00002108, 0x00000001, pid 1120 (mpv)\n"
	    "pcm1: <NVIDIA (0x00a0) (HDMI/DP 8ch)> on hdaa1 (1p:1v/0r:0v)\n"
	    "pcm2: <Realtek ALC892 (Rear Analog)> on hdaa0 (0p:0v/1r:1v)\n"
	    "No devices installed from userspace.\n"
	    "\n"
	    "File Versions:\n"
	    "$FreeBSD$\n",
	    { realtek, hdmi } },
	// DragonFly's has no devices from userspace; its older kernels give
	// the counts of each kind of channel.
	{ "DragonFly",
	    "Installed devices:\n"
	    "pcm0: <Realtek ALC892 (Analog)> (play/rec) default\n"
	    "pcm1: <NVIDIA (0x00a0) (HDMI/DP 8ch)> (play)\n",
	    { realtek, hdmi } },
	{ "DragonFlyVerbose",
	    "FreeBSD Audio Driver (64bit 2009061500/x86_64)\n"
	    "Installed devices:\n"
	    "pcm0: <Realtek ALC892 (Analog)> on hdaa0 (1p:1v/1r:1v) "
	    "default\n"
	    "pcm1: <NVIDIA (0x00a0) (HDMI/DP 8ch)> on hdaa1 (1p:1v/0r:0v)\n",
	    { realtek, hdmi } },
	{ "DragonFlyOlder",
	    "FreeBSD Audio Driver (newpcm)\n"
	    "Installed devices:\n"
	    "pcm0: <Realtek ALC892 (Analog)> at memory 0xfe020000 irq 16 "
	    "kld snd_hda [MPSAFE] (1p/1r/4v channels duplex default)\n"
	    "pcm1: <NVIDIA (0x00a0) (HDMI/DP 8ch)> at memory 0xfe080000 "
	    "kld snd_hda (1p/0r/4v channels)\n"
	    "pcm2: <Modem> at io 0xe800 (0p/1r/0v channels)\n",
	    { realtek, hdmi } },
	{ "NoUnits",
	    "No devices installed.\nNo devices installed from userspace.\n",
	    {} },
	{ "OneUnit",
	    "Installed devices:\n"
	    "pcm0: <Realtek ALC892 (Analog)> (play/rec) default\n",
	    { realtek } },
	{ "UnitWithoutPlay",
	    "Installed devices:\n"
	    "pcm0: <Realtek ALC892 (Analog)> (play/rec) default\n"
	    "pcm1: <NVIDIA (0x00a0) (HDMI/DP 8ch)> (rec)\n"
	    "pcm2: <Realtek ALC892 (Mixer)> (mixer only)\n",
	    { realtek } },
	{ "UnitTwice",
	    "Installed devices:\n"
	    "pcm0: <Realtek ALC892 (Analog)> (play)\n"
	    "pcm0: <Something else> (play)\n"
	    "pcm1: <NVIDIA (0x00a0) (HDMI/DP 8ch)> (play)",
	    { realtek, hdmi } },
	{ "Garbage",
	    std::string("\xff\xfe garbage\n\0\0\n", 14) +
		"Installed devices:\n"
		"pcm: <No number> (play)\n"
		"pcmX: <Letters> (play)\n"
		"pcm3 <No colon> (play)\n"
		"pcm4: No brackets (play)\n"
		"pcm5: <No capabilities>\n"
		"pcm6: <> (play)\n"
		"pcm7: <Control \x01 character> (play)\n"
		"pcm99999999999: <Too big> (play)\n"
		"pcm8: <Closed> (play\n"
		"pcm0: <Realtek ALC892 (Analog)> (play/rec) default\n"
		"pcm1: <NVIDIA (0x00a0) (HDMI/DP 8ch)> (play)\n",
	    { realtek, hdmi } },
	{ "UnitsBeforeTheHeading",
	    "pcm0: <Realtek ALC892 (Analog)> (play/rec) default\n"
	    "pcm1: <NVIDIA (0x00a0) (HDMI/DP 8ch)> (play)\n",
	    {} },
	{ "LineLongerThanAnyBuffer",
	    "Installed devices:\n"
	    "pcm0: <Realtek ALC892 (Analog)> (play/rec) default\n"
	    "pcm2: <" +
		std::string(40000, 'x') +
		"> (play)\n"
		"pcm1: <NVIDIA (0x00a0) (HDMI/DP 8ch)> (play)\n",
	    { realtek, hdmi } },
	// Only what comes before the limit counts, and not the line that it
	// cuts, which starts 10 bytes before it.
	{ "HugeFile",
	    "Installed devices:\n"
	    "pcm0: <Realtek ALC892 (Analog)> (play/rec) default\n"
	    "pcm1: <NVIDIA (0x00a0) (HDMI/DP 8ch)> (play)\n" +
		std::string(64 * 1024 - 126, '\t') +
		"\npcm3: <Cut by the limit> (play)\n" +
		std::string(1024 * 1024, '\t') +
		"\npcm4: <Behind the limit> (play)\n",
	    { realtek, hdmi } },
};
