/* The baseline of the start-up benchmark: the least a GTK 3 + WebKitGTK 4.1
 * program does to show a page. One 1000 x 800 window titled "Quillora" holding
 * a web view that loads a small static page from its own URI scheme, and
 * nothing else (no menu bar, no bridge, no settings, no database). */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\"><title>Quillora</title></head>"
    "<body style=\"margin:0;font-family:sans-serif\">"
    "<nav style=\"position:fixed;left:0;top:0;width:60px;height:100%;border-right:solid 1px lightgray\"></nav>"
    "<main style=\"padding-left:60px;display:flex;height:100vh;align-items:center;justify-content:center\">"
    "<h1 style=\"font-size:96px;color:#1976d2\">Quillora</h1></main></body></html>";

static void serve_page(WebKitURISchemeRequest* request, gpointer unused) {
  (void)unused;
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, NULL);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
  g_object_unref(stream);
}

static void on_activate(GtkApplication* app, gpointer unused) {
  (void)unused;
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bare", serve_page, NULL, NULL);
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "Quillora");
  gtk_window_set_default_size(GTK_WINDOW(window), 1000, 800);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, NULL));
  g_object_unref(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
}

int main(int argc, char** argv) {
  GtkApplication* app = gtk_application_new("com.quillora.bare", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), NULL);
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}
