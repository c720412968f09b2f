// The machine reset shared by the fixtures.
#include "testlib/machine.h"

#include "display/driver.h"
#include "display/pc_driver.h"
#include "display/screen.h"

// Powers on the headless machine, then clears what the PC driver remembers and puts the starter
// driver back; a second helper makes attributes pass through the map unchanged.
void machine_reset(PcAdapter adapter)
{
    headless_start(adapter);
    pc_columns = 0;
    pc_rows = 0;
    pc_video_segment = 0;
    pc_tall_mode = 0;
    pc_last_minute = 0;
    default_driver.drv_init = drv_pc_init;
    default_driver.drv_terminate = nullptr;
    drv_current = &default_driver;
    drv_reset();
}

void machine_identity_attrs()
{
    for (std::size_t i = 0; i < attr_map.size(); ++i)
        attr_map[i] = static_cast<std::uint8_t>(i);
    attr_map_on = 1;
}
