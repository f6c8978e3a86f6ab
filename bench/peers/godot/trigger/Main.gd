# A straight track of N trigger zones and a train of four boxes and a sensor sphere running along
# it, 2 units per physics step, as in our TriggerBench. Prints the mean frame time in microseconds;
# with --fixed-fps 60 a frame is one physics step.
extends Spatial

const ZONE_SPACING = 10.0
const TRAIN_STEP = 2.0
const WARMUP_FRAMES = 200
const MIN_FRAMES = 100
const MIN_USEC = 1000000

var zones = 50
var train = null
var x = 0.0
var track_length = 0.0
var frame = 0
var started_at = 0
var measured = 0
var hooks = 0

func _ready():
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--zones="):
			zones = int(arg.substr(8))
	var zone_shape = BoxShape.new()
	zone_shape.extents = Vector3(4, 1.5, 2)
	for i in range(zones):
		var stop = Spatial.new()
		stop.translation = Vector3(i * ZONE_SPACING, 0, 0)
		var zone = Area.new()
		zone.rotation_degrees = Vector3(0, (i % 7) * 5.0, 0)
		zone.monitoring = false
		zone.monitorable = true
		var cs = CollisionShape.new()
		cs.shape = zone_shape
		zone.add_child(cs)
		stop.add_child(zone)
		add_child(stop)
	train = Area.new()
	train.monitoring = true
	var carriage_shape = BoxShape.new()
	carriage_shape.extents = Vector3(2.75, 1.25, 1.25)
	for k in range(4):
		var cs = CollisionShape.new()
		cs.shape = carriage_shape
		cs.translation = Vector3(-k * 6.0, 1, 0)
		train.add_child(cs)
	var sensor = CollisionShape.new()
	var sphere = SphereShape.new()
	sphere.radius = 0.5
	sensor.shape = sphere
	train.add_child(sensor)
	train.connect("area_shape_entered", self, "_on_hook")
	train.connect("area_shape_exited", self, "_on_hook")
	add_child(train)
	track_length = zones * ZONE_SPACING

func _on_hook(_id, _area, _area_shape, _self_shape):
	hooks += 1

func _physics_process(_delta):
	x += TRAIN_STEP
	if x > track_length:
		x = 0.0
	train.translation = Vector3(x, 0, 0)

func _process(_delta):
	frame += 1
	if frame == WARMUP_FRAMES:
		started_at = OS.get_ticks_usec()
		measured = 0
		return
	if frame < WARMUP_FRAMES:
		return
	measured += 1
	var elapsed = OS.get_ticks_usec() - started_at
	if measured >= MIN_FRAMES and elapsed >= MIN_USEC:
		if hooks == 0:
			print("ERROR the train met no zone")
		print("RESULT trigger/%d %f" % [zones, float(elapsed) / measured])
		get_tree().quit()
