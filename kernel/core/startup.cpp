// The kernel's start-up, in order.
#include "kernel/core/startup.h"

#include "kernel/core/api_host.h"
#include "kernel/core/display/console_log.h"
#include "kernel/core/display/glyphs.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/platform/platform.h"
#include "kernel/core/shell/program_buffer.h"
#include "kernel/core/shell/shell.h"
#include "kernel/script/script.h"
#include "kernel/storage/mount.h"
#include "runtime/base/stack_guard.h"

namespace {

void start_platform() {
    ek_platform_startup();  // before any allocation: it tells the heap where memory is
    gRuntimeState = ek_platform_runtime_state();
    publish_program_api();
    ek_platform_serial_init();
    gSerialReady = true;
    ek_platform_enter_text_mode();
    ek_platform_startup();  // again, for the framebuffer record and the banner that were just cleared
}

void show_splash() {
    textmode_sync_font();
    render_ui();
}

void mount_boot_volume_or_halt() {
    if (storage_mount_boot_volume()) return;
    console_log("ERROR: failed to mount EKFS");
    render_ui();
    ek_platform_halt_forever();
}

bool read_unless_empty(const char* path, const uint8_t*& data, uint64_t& size) {
    return fs_read_file(path, &data, &size) && size != 0;
}

void run_startup_script() {
    const uint8_t* data;
    uint64_t size;
    if (read_unless_empty(kStartupAutorunPath, data, size)) {
        if (program_load_text(data, size)) {
            run_program();
        } else {
            console_logf("ERROR: failed to load %s", kStartupAutorunPath);
        }
    } else if (read_unless_empty(kStartupAutorunBytecodePath, data, size) &&
               !run_bytecode_path(kStartupAutorunBytecodePath)) {
        console_logf("ERROR: failed to run %s", kStartupAutorunBytecodePath);
    }
}

}  // namespace

void start_kernel() {
    ek::note_stack_base();
    start_platform();
    display_initialize();
    es_register_globals();
    show_splash();  // before the disk is touched, which may take a while
    mount_boot_volume_or_halt();
    run_startup_script();
    render_ui();
}

void ek_eskarnboot_main() {
    start_kernel();
    for (;;) shell_prompt_once();
}
